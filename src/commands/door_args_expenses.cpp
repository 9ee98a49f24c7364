// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"compute_diurna", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"compute_diurna", "year", Kind::Free, nullptr, "a year its handler bounds"},
    {"compute_diurna", "month", Kind::Free, nullptr, "a month its handler reads strictly"},
    {"create_treasury_advance", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_treasury_advance", "input.employeeId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_treasury_advance", "input.amount", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"create_treasury_advance", "input.grantedDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"return_treasury_advance", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"return_treasury_advance", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"return_treasury_advance", "returnDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"delete_treasury_advance", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_treasury_advance", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_treasury_advance", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_treasury_advance", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_treasury_advances", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_expense_report", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_expense_report", "input.advanceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_expense_report", "input.employeeId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_expense_report", "input.delegationFrom", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"create_expense_report", "input.delegationTo", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"create_expense_report", "input.reportDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"create_expense_report", "input.lines[].amount", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"create_expense_report", "input.lines[].vatAmount", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"get_expense_report", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_expense_report", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_expense_reports", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"approve_expense_report", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"approve_expense_report", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"approve_expense_report", "approveDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"delete_expense_report", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_expense_report", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
