// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kEmployees("employees", "employees");
const cmd::door::IdKind kMedicalLeaves("medical_leaves", "medical_leaves");
const cmd::door::IdKind kPayrollExtraIncome("payroll_extra_income", "payroll_extra_income");
const cmd::door::IdKind kPayrollRetineri("payroll_retineri", "payroll_retineri");
const cmd::door::IdKind kPayrollSporuri("payroll_sporuri", "payroll_sporuri");
const cmd::door::IdKind kPontaje("pontaje", "pontaje");
const cmd::door::IdKind kSecondaryOffices("secondary_offices", "secondary_offices");
}  // namespace
}  // namespace tavorin
