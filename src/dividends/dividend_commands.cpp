// The commands of the dividend register and of its two declarations.
#include "commands/families.h"
#include "declarations/duk_runner.h"
#include "dividends/dividend_declarations.h"
#include "dividends/dividends.h"
#include "state/app.h"

namespace tavorin::cmd {

namespace {

// An empty register gives an empty array, not null, because the result starts as an array.
Json list_dividends(Ctx&, AppState& state, std::string company_id) {
  Json out = Json::array();
  for (const auto& d : dividends::fetch_dividends(*state.pool, company_id)) out.push_back(dividends::dividend_json(d));
  return out;
}

// Answers the stored record as JSON, in the same shape as the entries of the list.
Json create_dividend(Ctx&, AppState& state, dividends::DividendInput input) {
  return dividends::dividend_json(dividends::create_dividend(*state.pool, input));
}

Json update_dividend_beneficiary(Ctx&, AppState& state, dividends::DividendBeneficiaryUpdate update) {
  return dividends::dividend_json(dividends::update_dividend_beneficiary(*state.pool, update));
}

// The company id goes along with the record id; success is answered as JSON null.
Json delete_dividend(Ctx&, AppState& state, std::string id, std::string company_id) {
  dividends::delete_dividend(*state.pool, id, company_id);
  return nullptr;
}

// Answers the XML text itself as a JSON string. No destination path or DUK setup is involved,
// unlike the export, and refusals from the builder pass through as exceptions.
Json preview_d205_xml(Ctx&, AppState& state, std::string company_id, std::int32_t year, bool is_rectificative) {
  return dividends::build_d205_xml(*state.pool, company_id, year, is_rectificative);
}

Json preview_d207_xml(Ctx&, AppState& state, std::string company_id, std::int32_t year, bool is_rectificative) {
  return dividends::build_d207_xml(*state.pool, company_id, year, is_rectificative);
}

// The DUK setup is loaded anew for each export from the database and the application data folder,
// so nothing is cached between calls here.
Json export_d205_official(Ctx& cx, AppState& state, dividends::DeclarationExportParams params,
                          bool skip_duk_override) {
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  return decl::serialize_decl_export_result(
      dividends::export_d205_official(*state.pool, duk, params, skip_duk_override));
}

// Takes no override flag, unlike the D205 export.
Json export_d207_official(Ctx& cx, AppState& state, dividends::DeclarationExportParams params) {
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  return decl::serialize_decl_export_result(dividends::export_d207_official(*state.pool, duk, params));
}

// The names in braces stand for the handler's parameters after Ctx, in the same order. A parameter
// added to or moved in a handler needs the same change here, for example params before
// skipDukOverride.
void register_dividend_commands(CommandTable& t) {
  t.add("list_dividends", Mode::Async, list_dividends, {"state", "companyId"});
  t.add("create_dividend", Mode::Async, create_dividend, {"state", "input"});
  t.add("update_dividend_beneficiary", Mode::Async, update_dividend_beneficiary, {"state", "update"});
  t.add("delete_dividend", Mode::Async, delete_dividend, {"state", "id", "companyId"});
  t.add("preview_d205_xml", Mode::Async, preview_d205_xml, {"state", "companyId", "year", "isRectificative"});
  t.add("export_d205_official", Mode::Async, export_d205_official, {"state", "params", "skipDukOverride"});
  t.add("preview_d207_xml", Mode::Async, preview_d207_xml, {"state", "companyId", "year", "isRectificative"});
  t.add("export_d207_official", Mode::Async, export_d207_official, {"state", "params"});
}

}  // namespace

// Constructing this object at static initialisation is what hands the table function over. Nothing
// else in this file refers to it, yet without it these commands would not be registered.
const FamilyRegistrar kDividendsFamily("dividends", register_dividend_commands);

}  // namespace tavorin::cmd
