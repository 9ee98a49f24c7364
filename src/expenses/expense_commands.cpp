// The commands of treasury advances, expense reports and the per-diem preview.
#include "commands/families.h"
#include "expenses/expenses.h"

namespace tavorin::cmd {

namespace {

// Puts the commands of advances, expense reports and the per-diem preview in front of the
// functions that do the work. Each handler receives the shared AppState and arguments already
// typed, calls its function on the state's pool and turns the result into JSON. No rule is checked
// here: a refusal is thrown below and passes through unchanged. The registering function ties each
// handler to its command name and argument names, and the registrar at the end hands it over as
// one family.
Json compute_diurna(Ctx&, AppState& state, std::string company_id, std::string diurna_acordata,
                    std::uint64_t zile_delegare, std::string salariu_brut, std::int64_t year, std::uint64_t month) {
  return expenses::diurna_calc_json(
      expenses::compute_diurna(*state.pool, company_id, diurna_acordata, zile_delegare, salariu_brut, year, month));
}

Json create_treasury_advance(Ctx&, AppState& state, expenses::CreateAdvanceInput input) {
  return expenses::advance_json(expenses::create_treasury_advance(*state.pool, input));
}

Json return_treasury_advance(Ctx&, AppState& state, std::string id, std::string company_id, std::string return_date) {
  return expenses::advance_json(expenses::return_treasury_advance(*state.pool, id, company_id, return_date));
}

Json delete_treasury_advance(Ctx&, AppState& state, std::string id, std::string company_id) {
  expenses::delete_treasury_advance(*state.pool, id, company_id);
  // A deletion has nothing to show, so success is answered with null; a refusal arrives as an
  // exception.
  return nullptr;
}

Json get_treasury_advance(Ctx&, AppState& state, std::string id, std::string company_id) {
  return expenses::advance_json(expenses::get_treasury_advance(*state.pool, id, company_id));
}

Json list_treasury_advances(Ctx&, AppState& state, std::string company_id) {
  // Made an array up front, so a company without advances gets [] and not null.
  Json out = Json::array();
  for (const auto& a : expenses::list_treasury_advances(*state.pool, company_id)) out.push_back(expenses::advance_json(a));
  return out;
}

Json create_expense_report(Ctx&, AppState& state, expenses::CreateReportInput input) {
  return expenses::detail_json(expenses::create_expense_report(*state.pool, input));
}

Json get_expense_report(Ctx&, AppState& state, std::string id, std::string company_id) {
  return expenses::detail_json(expenses::get_expense_report(*state.pool, id, company_id));
}

Json list_expense_reports(Ctx&, AppState& state, std::string company_id) {
  Json out = Json::array();
  for (const auto& r : expenses::list_expense_reports(*state.pool, company_id)) out.push_back(expenses::report_json(r));
  return out;
}

// Approving a report that is no longer a draft is no error: the answer is the report as it stands.
Json approve_expense_report(Ctx&, AppState& state, std::string id, std::string company_id, std::string approve_date) {
  return expenses::detail_json(expenses::approve_expense_report(*state.pool, id, company_id, approve_date));
}

Json delete_expense_report(Ctx&, AppState& state, std::string id, std::string company_id) {
  expenses::delete_expense_report(*state.pool, id, company_id);
  return nullptr;
}

// The names in braces follow the handler's parameters after Ctx, in the same order. A parameter
// added, dropped or moved in a handler needs the same change in its list.
void register_expense_commands(CommandTable& t) {
  t.add("compute_diurna", Mode::Async, compute_diurna,
        {"state", "companyId", "diurnaAcordata", "zileDelegare", "salariuBrut", "year", "month"});
  t.add("create_treasury_advance", Mode::Async, create_treasury_advance, {"state", "input"});
  t.add("return_treasury_advance", Mode::Async, return_treasury_advance, {"state", "id", "companyId", "returnDate"});
  t.add("delete_treasury_advance", Mode::Async, delete_treasury_advance, {"state", "id", "companyId"});
  t.add("get_treasury_advance", Mode::Async, get_treasury_advance, {"state", "id", "companyId"});
  t.add("list_treasury_advances", Mode::Async, list_treasury_advances, {"state", "companyId"});
  t.add("create_expense_report", Mode::Async, create_expense_report, {"state", "input"});
  t.add("get_expense_report", Mode::Async, get_expense_report, {"state", "id", "companyId"});
  t.add("list_expense_reports", Mode::Async, list_expense_reports, {"state", "companyId"});
  t.add("approve_expense_report", Mode::Async, approve_expense_report, {"state", "id", "companyId", "approveDate"});
  t.add("delete_expense_report", Mode::Async, delete_expense_report, {"state", "id", "companyId"});
}

}  // namespace

// A constant at namespace scope: its constructor runs during static initialization, with no call
// from this code.
const FamilyRegistrar kExpensesFamily("expenses", register_expense_commands);

}  // namespace tavorin::cmd
