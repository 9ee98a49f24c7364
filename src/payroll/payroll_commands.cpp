// The payroll record commands: employees, configuration, timesheets, bonuses,
// deductions, medical leave certificates and secondary offices.
#include "commands/families.h"
#include "payroll/payroll_rules.h"

namespace tavorin::cmd {

namespace {

namespace pr = payroll;

// Turns a list of rows into a JSON array by calling to_json on each row in the order the query
// gave them. F is deduced, so a plain function such as pr::employee_json can be passed by name,
// but a converter with several overloads could not be without a cast.
template <class T, class F>
Json array_of(const std::vector<T>& rows, F&& to_json) {
  // Starting from an explicit array means a list with no rows still answers as an empty array
  // rather than as some other empty value.
  Json out = Json::array();
  for (const auto& r : rows) out.push_back(to_json(r));
  return out;
}

// ---- employees ---------------------------------------------------------------------

Json create_employee(Ctx&, AppState& state, pr::CreateEmployeeInput input) {
  // The create handlers for employees, timesheets, bonuses, deductions and medical leaves take one
  // input object and no separate company argument, unlike the updates and deletes.
  return pr::employee_json(pr::create_employee(*state.pool, input));
}

// id and company_id are both plain strings, so the compiler accepts them swapped. Keep the same
// order here, in the payroll call and in the registered name list.
Json update_employee(Ctx&, AppState& state, std::string id, std::string company_id, pr::UpdateEmployeeInput input) {
  return pr::employee_json(pr::update_employee(*state.pool, id, company_id, input));
}

Json delete_employee(Ctx&, AppState& state, std::string id, std::string company_id) {
  // The handler shares its name with the payroll function, and the pr:: prefix tells the two
  // apart. Nothing here catches, so an exception from the delete passes through and the null reply
  // is reached only when the call returns normally.
  pr::delete_employee(*state.pool, id, company_id);
  return nullptr;
}

Json list_employees(Ctx&, AppState& state, std::string company_id) {
  // The vector returned by the query is a temporary bound to a const reference; it lives until the
  // full expression ends, which covers the whole conversion.
  return array_of(pr::list_employees(*state.pool, company_id), pr::employee_json);
}

// ---- configuration -----------------------------------------------------------------

Json get_payroll_config_cmd(Ctx&, AppState& state, std::string company_id) {
  return pr::payroll_config_json(pr::load_payroll_config(*state.pool, company_id));
}

// Answers with the configuration that the set call itself returns, so the reply needs no second
// load.
Json set_payroll_config_cmd(Ctx&, AppState& state, std::string company_id, pr::SetPayrollConfigInput input) {
  return pr::payroll_config_json(pr::set_payroll_config(*state.pool, company_id, input));
}

// Like the set command, this replies with the configuration returned by the payroll call, not with
// null as the deletes do.
Json reset_payroll_config_cmd(Ctx&, AppState& state, std::string company_id) {
  return pr::payroll_config_json(pr::reset_payroll_config(*state.pool, company_id));
}

// ---- timesheets --------------------------------------------------------------------

Json list_pontaje(Ctx&, AppState& state, std::string company_id, std::string period) {
  // The period text is handed on exactly as received; nothing at this level parses it or checks
  // its form.
  return array_of(pr::list_pontaje(*state.pool, company_id, period), pr::pontaj_json);
}

Json create_pontaj(Ctx&, AppState& state, pr::CreatePontajInput input) {
  return pr::pontaj_json(pr::create_pontaj(*state.pool, input));
}

// The reply is built from the row that the payroll update returns, not from the input, so it shows
// the record as that call reports it.
Json update_pontaj(Ctx&, AppState& state, std::string id, std::string company_id, pr::UpdatePontajInput input) {
  return pr::pontaj_json(pr::update_pontaj(*state.pool, id, company_id, input));
}

Json delete_pontaj(Ctx&, AppState& state, std::string id, std::string company_id) {
  pr::delete_pontaj(*state.pool, id, company_id);
  return nullptr;
}

// ---- bonuses -----------------------------------------------------------------------

Json list_sporuri(Ctx&, AppState& state, std::string company_id, std::string period) {
  return array_of(pr::list_sporuri(*state.pool, company_id, period), pr::spor_json);
}

Json create_spor(Ctx&, AppState& state, pr::CreateSporInput input) {
  return pr::spor_json(pr::create_spor(*state.pool, input));
}

// Follows the same id, company, input order as the other updates, which keeps the registration
// entries uniform.
Json update_spor(Ctx&, AppState& state, std::string id, std::string company_id, pr::UpdateSporInput input) {
  return pr::spor_json(pr::update_spor(*state.pool, id, company_id, input));
}

Json delete_spor(Ctx&, AppState& state, std::string id, std::string company_id) {
  pr::delete_spor(*state.pool, id, company_id);
  return nullptr;
}

// ---- deductions --------------------------------------------------------------------

Json list_retineri(Ctx&, AppState& state, std::string company_id, std::string period) {
  return array_of(pr::list_retineri(*state.pool, company_id, period), pr::retinere_json);
}

// The input is passed on whole, with no defaults or checks added here, so any rule about a
// deduction has to live in the payroll call.
Json create_retinere(Ctx&, AppState& state, pr::CreateRetinereInput input) {
  return pr::retinere_json(pr::create_retinere(*state.pool, input));
}

Json update_retinere(Ctx&, AppState& state, std::string id, std::string company_id, pr::UpdateRetinereInput input) {
  return pr::retinere_json(pr::update_retinere(*state.pool, id, company_id, input));
}

Json delete_retinere(Ctx&, AppState& state, std::string id, std::string company_id) {
  pr::delete_retinere(*state.pool, id, company_id);
  return nullptr;
}

// ---- medical leaves ----------------------------------------------------------------

Json create_medical_leave(Ctx&, AppState& state, pr::MedicalLeaveInput input) {
  return pr::medical_leave_json(pr::create_medical_leave(*state.pool, input));
}

// Certificates have create, delete and list commands here but no update, so a correction made
// through this family is a delete followed by a create.
Json delete_medical_leave(Ctx&, AppState& state, std::string id, std::string company_id) {
  pr::delete_medical_leave(*state.pool, id, company_id);
  return nullptr;
}

Json list_medical_leaves(Ctx&, AppState& state, std::string company_id, std::string period_ym) {
  return array_of(pr::list_medical_leaves(*state.pool, company_id, period_ym), pr::medical_leave_json);
}

// ---- secondary offices -------------------------------------------------------------

Json list_secondary_offices(Ctx&, AppState& state, std::string company_id) {
  return array_of(pr::list_secondary_offices(*state.pool, company_id), pr::secondary_office_json);
}

// Takes three loose strings instead of an input object. A swap of cif and name would still
// compile, so their order has to match the payroll call and the registered names.
Json create_secondary_office(Ctx&, AppState& state, std::string company_id, std::string cif, std::string name) {
  return pr::secondary_office_json(pr::create_secondary_office(*state.pool, company_id, cif, name));
}

Json delete_secondary_office(Ctx&, AppState& state, std::string id, std::string company_id) {
  pr::delete_secondary_office(*state.pool, id, company_id);
  return nullptr;
}

// Binds each handler to its command name. The list names the handler's parameters in order,
// starting after the unnamed Ctx, so a changed signature needs its entry changed too. For example,
// update_employee takes state, id, company_id and input, and is listed as state, id, companyId,
// input.
void register_payroll_commands(CommandTable& t) {
  t.add("create_employee", Mode::Async, create_employee, {"state", "input"});
  t.add("update_employee", Mode::Async, update_employee, {"state", "id", "companyId", "input"});
  t.add("delete_employee", Mode::Async, delete_employee, {"state", "id", "companyId"});
  t.add("list_employees", Mode::Async, list_employees, {"state", "companyId"});
  t.add("get_payroll_config_cmd", Mode::Async, get_payroll_config_cmd, {"state", "companyId"});
  t.add("set_payroll_config_cmd", Mode::Async, set_payroll_config_cmd, {"state", "companyId", "input"});
  t.add("reset_payroll_config_cmd", Mode::Async, reset_payroll_config_cmd, {"state", "companyId"});
  t.add("list_pontaje", Mode::Async, list_pontaje, {"state", "companyId", "period"});
  t.add("create_pontaj", Mode::Async, create_pontaj, {"state", "input"});
  t.add("update_pontaj", Mode::Async, update_pontaj, {"state", "id", "companyId", "input"});
  t.add("delete_pontaj", Mode::Async, delete_pontaj, {"state", "id", "companyId"});
  t.add("list_sporuri", Mode::Async, list_sporuri, {"state", "companyId", "period"});
  t.add("create_spor", Mode::Async, create_spor, {"state", "input"});
  t.add("update_spor", Mode::Async, update_spor, {"state", "id", "companyId", "input"});
  t.add("delete_spor", Mode::Async, delete_spor, {"state", "id", "companyId"});
  t.add("list_retineri", Mode::Async, list_retineri, {"state", "companyId", "period"});
  t.add("create_retinere", Mode::Async, create_retinere, {"state", "input"});
  t.add("update_retinere", Mode::Async, update_retinere, {"state", "id", "companyId", "input"});
  t.add("delete_retinere", Mode::Async, delete_retinere, {"state", "id", "companyId"});
  t.add("create_medical_leave", Mode::Async, create_medical_leave, {"state", "input"});
  t.add("delete_medical_leave", Mode::Async, delete_medical_leave, {"state", "id", "companyId"});
  // The month argument is named periodYm here, while the timesheet, bonus and deduction lists call
  // theirs period.
  t.add("list_medical_leaves", Mode::Async, list_medical_leaves, {"state", "companyId", "periodYm"});
  t.add("list_secondary_offices", Mode::Async, list_secondary_offices, {"state", "companyId"});
  t.add("create_secondary_office", Mode::Async, create_secondary_office, {"state", "companyId", "cif", "name"});
  t.add("delete_secondary_office", Mode::Async, delete_secondary_office, {"state", "id", "companyId"});
}

}  // namespace

// Constructed during static initialisation, which hands the registration function over without an
// explicit call in this code. Being const at namespace scope it has internal linkage, so no other
// source can refer to it by name.
const FamilyRegistrar kPayrollFamily("payroll", register_payroll_commands);

}  // namespace tavorin::cmd
