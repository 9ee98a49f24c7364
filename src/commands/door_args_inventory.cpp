// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"create_inventory_session", "input.companyId", Kind::Company},
    {"create_inventory_session", "input.referenceDate", Kind::Date, "Data de referință"},
    {"create_inventory_session", "input.fiscalYear", Kind::Year, "Anul fiscal"},
    {"get_inventory_session", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_inventory_session", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_inventory_sessions", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_inventory_sessions", "fiscalYear", Kind::Free, nullptr, "a year its handler bounds"},
    {"delete_inventory_session", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_inventory_session", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"prefill_inventory_session", "sessionId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"prefill_inventory_session", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_inventory_lines", "sessionId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"list_inventory_lines", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"update_inventory_line_faptic", "input.lineId", Kind::Free, nullptr, "a line of the document named beside it, looked up with it"},
    {"update_inventory_line_faptic", "input.sessionId", Kind::Id, nullptr, "inventory_sessions"},
    {"update_inventory_line_faptic", "input.companyId", Kind::Company},
    {"update_inventory_line_faptic", "input.qtyFaptic", Kind::Quantity, "Cantitatea faptică", "", nullptr, nullptr},
    {"finalize_inventory_session", "sessionId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"finalize_inventory_session", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_registru_inventar", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_registru_inventar", "fiscalYear", Kind::Free, nullptr, "a year its handler bounds"},
    {"post_inventory_diffs", "sessionId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"post_inventory_diffs", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
}, {
    {"create_inventory_session", "input.fiscalYear", "input.referenceDate", Order::YearOf, "Data de referință a inventarului trebuie să fie în anul inventariat (sau în primele luni ale anului următor)."},
});

}  // namespace
}  // namespace tavorin::cmd::door
