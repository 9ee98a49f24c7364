// The commands of the annual financial statements: the balance summary of a
// period for the ledger page, the statement's XML for the viewer, and its
// export to a file with the filing recorded.
#include "commands/families.h"
#include "declarations/duk_runner.h"
#include "financial_statements/bilant_xml.h"
#include "state/app.h"

namespace tavorin::cmd {

namespace {

// Preview and export both build their request here, so the same arguments ask for the same
// statement. An absent head count stays unset instead of becoming 0, and widening it from 32
// unsigned bits to 64 signed ones cannot overflow.
bilant::BilantRequest request(std::string company_id, std::int32_t year, std::string caen,
                              std::optional<std::uint32_t> avg_employees, std::optional<std::string> form_override,
                              std::optional<std::string> prior_year_form) {
  bilant::BilantRequest r;
  r.company_id = std::move(company_id);
  r.year = year;
  r.caen = std::move(caen);
  if (avg_employees) r.avg_employees = static_cast<std::int64_t>(*avg_employees);
  r.form_override = std::move(form_override);
  r.prior_year_form = std::move(prior_year_form);
  return r;
}

// The period's texts are taken as given, compared with the journal dates as
// text; `periodTo` comes back unchanged.
Json bilant_summary(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to) {
  // The pool is dereferenced without a check, so it must be open before the command runs; the same
  // holds for the two commands below.
  return bilant::compute_bilant_summary(*state.pool, company_id, period_from, period_to).to_json();
}

// Needs neither the application context nor the DUK setup, as it only hands back what the builder
// makes.
Json preview_bilant_xml(Ctx&, AppState& state, std::string company_id, std::int32_t year, std::string caen,
                        std::optional<std::uint32_t> avg_employees, std::optional<std::string> form_override,
                        std::optional<std::string> prior_year_form) {
  return bilant::build_bilant_xml(*state.pool, request(std::move(company_id), year, std::move(caen), avg_employees,
                                                       std::move(form_override), std::move(prior_year_form)));
}

// Takes the same statement arguments as the preview, plus the destination path.
Json export_bilant_xml(Ctx& cx, AppState& state, std::string company_id, std::int32_t year, std::string caen,
                       std::optional<std::uint32_t> avg_employees, std::optional<std::string> form_override,
                       std::optional<std::string> prior_year_form, std::string dest_path) {
  // The setup is read anew at each export, from the database and the application's data directory,
  // so a changed setting counts from the next export on.
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  return bilant::export_bilant_xml(*state.pool, duk,
                                   request(std::move(company_id), year, std::move(caen), avg_employees,
                                           std::move(form_override), std::move(prior_year_form)),
                                   dest_path);
}

// The names follow the handler's parameters by position, starting after the context. A parameter
// added or moved in a handler must be added or moved in its list too.
void register_financial_statement_commands(CommandTable& t) {
  t.add("bilant", Mode::Async, bilant_summary, {"state", "companyId", "periodFrom", "periodTo"});
  t.add("preview_bilant_xml", Mode::Async, preview_bilant_xml,
        {"state", "companyId", "year", "caen", "avgEmployees", "formOverride", "priorYearForm"});
  t.add("export_bilant_xml", Mode::Async, export_bilant_xml,
        {"state", "companyId", "year", "caen", "avgEmployees", "formOverride", "priorYearForm", "destPath"});
}

// Nothing here reads this constant: it exists for its constructor, which receives the registration
// function during static initialisation. Removing it would leave the three commands out.
const FamilyRegistrar kFamily("financial_statements", register_financial_statement_commands);

}  // namespace

}  // namespace tavorin::cmd
