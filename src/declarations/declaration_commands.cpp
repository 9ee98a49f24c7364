// The commands of the record of exported declarations and of the official
// validator: list and delete filings, a copy of a filing's file, validate an XML the page holds, and the
// validator's kit of this machine as the settings page shows and chooses it.
#include "commands/families.h"
#include "db/machine_settings.h"
#include "db/settings.h"
#include "declarations/duk_runner.h"
#include "declarations/filed_files.h"
#include "declarations/filings.h"
#include "state/app.h"
#include "support/dest_path.h"

namespace tavorin::cmd {

namespace {

Json list_declaration_filings(Ctx&, AppState& state, std::string company_id) {
  Json a = Json::array();
  for (const auto& f : decl::list_declaration_filings(*state.pool, company_id)) a.push_back(decl::filing_json(f));
  return a;
}

Json delete_declaration_filing(Ctx&, AppState& state, std::string id, std::string company_id) {
  decl::delete_declaration_filing(*state.pool, id, company_id);
  return nullptr;
}

// A copy of the file the filing keeps, at the place the user chose (a
// browser's download): the filed return as it was filed, whatever its
// documents do since.
Json export_declaration_file(Ctx& cx, AppState& state, std::string id, std::string company_id,
                             std::string dest_path) {
  const auto dest = support::validate_dest_path(dest_path, cx.app.app_data_dir());
  decl::copy_filed_file(*state.pool, id, company_id, dest);
  return dest.string();
}

Json validate_declaration_xml(Ctx& cx, AppState& state, std::string decl_kind, std::string xml) {
  const auto form = decl::parse_decl_form_kind(decl_kind);
  if (!form) throw AppError::validation("Tip de declarație necunoscut pentru validare DUK: " + decl_kind);
  const auto setup = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  return decl::serialize_duk_validation(decl::run_duk_validation(setup, *form, xml));
}

std::optional<std::filesystem::path> stored_path(db::Pool& pool, const char* key) {
  const auto v = db::read_setting(pool, key);
  if (!v || v->empty()) return std::nullopt;
  return std::filesystem::path(*v);
}

// The kit this machine has, checked again on disk.
Json get_duk_validator(Ctx& cx, AppState& state) {
  const auto root = stored_path(*state.pool, decl::kDukRootSetting);
  const auto java = stored_path(*state.pool, decl::kDukJavaSetting);
  return decl::duk_kit_json(decl::check_duk_kit(*state.pool, root.value_or(""), java, cx.app.app_data_dir()));
}

// Chooses the kit (and the Java, none: the one on the PATH) after checking
// it; a kit that cannot run is refused with its reason and nothing changes.
// A null `root` switches the validator off.
Json set_duk_validator(Ctx& cx, AppState& state, std::optional<std::string> root, std::optional<std::string> java) {
  auto machine = state.pool->machine_settings();
  if (!machine) throw AppError::other("Setările acestui calculator nu sunt disponibile.");
  if (!root) {
    machine->write(decl::kDukRootSetting, std::nullopt);
    machine->write(decl::kDukJavaSetting, std::nullopt);
    return get_duk_validator(cx, state);
  }
  const std::optional<std::filesystem::path> chosen_java =
      java && !java->empty() ? std::optional<std::filesystem::path>(*java) : std::nullopt;
  const auto kit = decl::check_duk_kit(*state.pool, *root, chosen_java, cx.app.app_data_dir());
  if (kit.problem) throw AppError::validation(*kit.problem);
  machine->write(decl::kDukRootSetting, kit.root.string());
  machine->write(decl::kDukJavaSetting,
                 chosen_java ? std::optional<std::string>(chosen_java->string()) : std::nullopt);
  return decl::duk_kit_json(kit);
}

void register_declaration_commands(CommandTable& t) {
  t.add("get_duk_validator", Mode::Async, get_duk_validator, {"state"});
  t.add("set_duk_validator", Mode::Async, set_duk_validator, {"state", "root", "java"});
  t.add("list_declaration_filings", Mode::Async, list_declaration_filings, {"state", "companyId"});
  t.add("delete_declaration_filing", Mode::Async, delete_declaration_filing, {"state", "id", "companyId"});
  t.add("export_declaration_file", Mode::Async, export_declaration_file, {"state", "id", "companyId", "destPath"});
  t.add("validate_declaration_xml", Mode::Async, validate_declaration_xml, {"state", "declKind", "xml"});
}

const FamilyRegistrar kFamily("declarations", register_declaration_commands);

}  // namespace

}  // namespace tavorin::cmd
