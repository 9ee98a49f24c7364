// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Describes the arguments of the inventory commands in a first list, and in a second one a rule
// that ties two arguments of the same command together. Paths follow the shape of the call:
// creating a session and updating a line nest their fields under input, while the other commands
// take them at the top level. The session goes by id in some commands and by sessionId in others,
// but both point at inventory_sessions.
const Rows kRows({
    {"create_inventory_session", "input.companyId", Kind::Company},
    {"create_inventory_session", "input.referenceDate", Kind::Date, "Data de referință"},
    {"create_inventory_session", "input.fiscalYear", Kind::Year, "Anul fiscal"},
    {"create_inventory_session", "input.type", Kind::Text, "Tipul inventarului", nullptr, nullptr, "50"},
    {"create_inventory_session", "input.gestiune", Kind::Text, "Gestiunea", nullptr, nullptr, "1000"},
    {"create_inventory_session", "input.comisieMembers", Kind::Text, "Membrii comisiei", nullptr, nullptr, "1000"},
    {"create_inventory_session", "input.notes", Kind::Text, "Observații", nullptr, nullptr, "1000"},
    {"get_inventory_session", "id", Kind::Id, nullptr, "inventory_sessions"},
    {"get_inventory_session", "companyId", Kind::Company},
    {"list_inventory_sessions", "companyId", Kind::Company},
    {"list_inventory_sessions", "fiscalYear", Kind::Year, "Exercițiul financiar"},
    {"delete_inventory_session", "id", Kind::Id, nullptr, "inventory_sessions"},
    {"delete_inventory_session", "companyId", Kind::Company},
    {"prefill_inventory_session", "sessionId", Kind::Id, nullptr, "inventory_sessions"},
    {"prefill_inventory_session", "companyId", Kind::Company},
    {"list_inventory_lines", "sessionId", Kind::Id, nullptr, "inventory_sessions"},
    {"list_inventory_lines", "companyId", Kind::Company},
    {"update_inventory_line_faptic", "input.lineId", Kind::Free, nullptr, "part: a line of the document named beside it, looked up with it"},
    {"update_inventory_line_faptic", "input.sessionId", Kind::Id, nullptr, "inventory_sessions"},
    {"update_inventory_line_faptic", "input.companyId", Kind::Company},
    {"update_inventory_line_faptic", "input.qtyFaptic", Kind::Quantity, "Cantitatea faptică", "", nullptr, nullptr},
    {"update_inventory_line_faptic", "input.diffCause", Kind::Text, "Cauza diferenței", nullptr, nullptr, "1000"},
    {"update_inventory_line_faptic", "input.imputable", Kind::Free, "Imputabil gestionar", kFlag},
    {"finalize_inventory_session", "sessionId", Kind::Id, nullptr, "inventory_sessions"},
    {"finalize_inventory_session", "companyId", Kind::Company},
    {"list_registru_inventar", "companyId", Kind::Company},
    {"list_registru_inventar", "fiscalYear", Kind::Year, "Exercițiul financiar"},
    {"post_inventory_diffs", "sessionId", Kind::Id, nullptr, "inventory_sessions"},
    {"post_inventory_diffs", "companyId", Kind::Company},
}, {
    {"create_inventory_session", "input.fiscalYear", "input.referenceDate", Order::YearOf, "Data de referință a inventarului trebuie să fie în anul inventariat (sau în primele luni ale anului următor)."},
});

}  // namespace
}  // namespace tavorin::cmd::door
