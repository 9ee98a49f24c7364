// The import from other accounting programs (SAGA, WinMentor, SmartBill): the
// DBF columns of a file, the stage of a file into a batch, its preview, and
// the commit that turns the batch into the company's data once.
#include "commands/families.h"
#include "error/app_error.h"
#include "import/commit.h"
#include "state/app_state.h"

namespace tavorin::cmd {

namespace {

// An absent map and a JSON null both give none, while an empty object gives an empty map. One
// value that is not text refuses the whole map, so staging never gets a partial one.
std::optional<imports::ColumnMap> column_map_of(const std::optional<Json>& v) {
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_object()) throw AppError::validation("columnMap trebuie să fie un obiect cu valori text.");
  imports::ColumnMap m;
  for (const auto& [k, val] : v->items()) {
    if (!val.is_string()) throw AppError::validation("columnMap trebuie să fie un obiect cu valori text.");
    m[k] = val.get<std::string>();
  }
  return m;
}

Json import_wave_c_detect_columns(Ctx&, std::string company_id, std::string source,
                                  std::vector<std::string> file_paths) {
  (void)company_id;  // the columns are the file's; no company data is read
  return imports::detect_columns(source, file_paths);
}

Json import_wave_c_stage(Ctx&, AppState& state, std::string company_id, std::string source,
                         std::vector<std::string> file_paths, std::optional<Json> column_map) {
  return imports::stage_import(*state.pool, company_id, source, file_paths, column_map_of(column_map));
}

Json import_wave_c_preview(Ctx&, AppState& state, std::string company_id, std::string batch_id) {
  return imports::preview_import(*state.pool, company_id, batch_id);
}

// Absent or null options keep the default, under which keep_source_figures is false. Keys not
// looked up here are passed over without an error.
Json import_wave_c_commit(Ctx&, AppState& state, std::string company_id, std::string batch_id,
                          std::optional<Json> options) {
  bool keep_source_figures = false;
  if (options && !options->is_null()) {
    if (!options->is_object()) throw AppError::validation("options trebuie să fie un obiect.");
    if (auto it = options->find("skipUnresolvedPartners");
        it != options->end() && !it->is_null() && !it->is_boolean())
      throw AppError::validation("options.skipUnresolvedPartners trebuie să fie boolean.");
    // A null counts as not given. Anything else must be a real boolean: the text "true" or the
    // number 1 is refused rather than converted, as this choice decides which figures the invoices
    // get.
    if (auto it = options->find("keepSourceFigures"); it != options->end() && !it->is_null()) {
      if (!it->is_boolean()) throw AppError::validation("options.keepSourceFigures trebuie să fie boolean.");
      keep_source_figures = it->get<bool>();
    }
  }
  return imports::commit_import(*state.pool, company_id, batch_id, keep_source_figures);
}

}  // namespace

// The names of each command stand in the order of its handler's parameters after Ctx, beginning
// with "state" where the handler takes AppState. A parameter added or moved in a handler needs the
// same change in its list.
static void register_import_commands(CommandTable& t) {
  t.add("import_wave_c_detect_columns", Mode::Async, import_wave_c_detect_columns,
        {"companyId", "source", "filePaths"});
  t.add("import_wave_c_stage", Mode::Async, import_wave_c_stage,
        {"state", "companyId", "source", "filePaths", "columnMap"});
  t.add("import_wave_c_preview", Mode::Async, import_wave_c_preview, {"state", "companyId", "batchId"});
  t.add("import_wave_c_commit", Mode::Async, import_wave_c_commit, {"state", "companyId", "batchId", "options"});
}

// Built during static initialization; nothing in this source calls register_import_commands
// directly.
const FamilyRegistrar kFamily("import", register_import_commands);

}  // namespace tavorin::cmd
