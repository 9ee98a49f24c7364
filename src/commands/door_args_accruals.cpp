// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Registers the limits on the accrual commands' arguments while static objects are built, so they
// are in place before a call is checked. Bounds are written as text and both ends are allowed:
// "input.months" takes 1 and 600 but refuses 0 and 601. The deleted id has no label because it
// names the row acted on, not a link being stored.
const Rows kRows({
    {"list_accruals", "companyId", Kind::Company},
    {"create_accrual", "input.companyId", Kind::Company},
    {"create_accrual", "input.totalAmount", Kind::Amount, "Suma"},
    {"create_accrual", "input.kind", Kind::Text, "Tip", nullptr, nullptr, "50"},
    {"create_accrual", "input.description", Kind::Text, "Descriere", nullptr, nullptr, "500"},
    {"create_accrual", "input.counterAcct", Kind::Text, "Cont corespondent", nullptr, nullptr, "20"},
    {"create_accrual", "input.startPeriod", Kind::Month, "Luna de început"},
    {"create_accrual", "input.months", Kind::Count, "Numărul de luni", nullptr, "1", "600"},
    {"create_accrual", "input.notes", Kind::Text, "Note", nullptr, nullptr, "1000"},
    {"run_accruals", "companyId", Kind::Company},
    {"run_accruals", "period", Kind::Month, "Perioada"},
    {"delete_accrual", "id", Kind::Id, nullptr, "accruals"},
    {"delete_accrual", "companyId", Kind::Company},
});

}  // namespace
}  // namespace tavorin::cmd::door
