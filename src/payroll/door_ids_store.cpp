// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
// Nothing here uses the constant by name: constructing it at static initialization is its whole
// use. The lambda captures nothing and works on the connection passed to it. The query filters by
// id alone, so it yields the company that owns the row, whichever company is calling.
const cmd::door::IdKind kEmployees("employees", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM employees WHERE id = ?1", id);
});
const cmd::door::IdKind kMedicalLeaves("medical_leaves", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM medical_leaves WHERE id = ?1", id);
});
// Looked up by the row's own id, not by the source_ref of the expense report it came from.
const cmd::door::IdKind kPayrollExtraIncome("payroll_extra_income", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM payroll_extra_income WHERE id = ?1", id);
});
const cmd::door::IdKind kPayrollRetineri("payroll_retineri", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM payroll_retineri WHERE id = ?1", id);
});
const cmd::door::IdKind kPayrollSporuri("payroll_sporuri", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM payroll_sporuri WHERE id = ?1", id);
});
// The owner is the timesheet row's own company_id; the employee it names is not consulted.
const cmd::door::IdKind kPontaje("pontaje", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM pontaje WHERE id = ?1", id);
});
// Takes the office's row id, not its cif, which is what an employee record carries as sediu_cif.
const cmd::door::IdKind kSecondaryOffices("secondary_offices", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM secondary_offices WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
