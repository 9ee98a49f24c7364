// The commands of the record of exported declarations and of the official
// validator: list and delete filings, validate an XML the page holds.
#include "commands/families.h"
#include "declarations/duk_runner.h"
#include "declarations/filings.h"
#include "state/app.h"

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

Json validate_declaration_xml(Ctx& cx, AppState& state, std::string decl_kind, std::string xml) {
  const auto form = decl::parse_decl_form_kind(decl_kind);
  if (!form) throw AppError::validation("Tip de declarație necunoscut pentru validare DUK: " + decl_kind);
  const auto setup = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  return decl::serialize_duk_validation(decl::run_duk_validation(setup, *form, xml));
}

void register_declaration_commands(CommandTable& t) {
  t.add("list_declaration_filings", Mode::Async, list_declaration_filings, {"state", "companyId"});
  t.add("delete_declaration_filing", Mode::Async, delete_declaration_filing, {"state", "id", "companyId"});
  t.add("validate_declaration_xml", Mode::Async, validate_declaration_xml, {"state", "declKind", "xml"});
}

const FamilyRegistrar kFamily("declarations", register_declaration_commands);

}  // namespace

}  // namespace tavorin::cmd
