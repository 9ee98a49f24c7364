// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares the arguments of the VAT rate commands. The rate itself is Free in both create and
// update, because the 0..100 check is made elsewhere, after the label's, and a bound here would
// answer first and in other words. The ids are Free because the rates are shared by the companies,
// so there is no owner to compare. sortOrder may be negative, down to -999999. For vat_rate_note
// an unknown rate is a normal question with an empty answer, and its issueDate is taken as text of
// at most 40, not as a Date.
const Rows kRows({
    {"get_vat_rate", "id", Kind::Free, nullptr, "installation: a VAT rate of this installation, shared by its companies"},
    {"create_vat_rate", "input.rate", Kind::Free, nullptr, "bounded: a VAT rate held to 0..100 by the VAT rates' own check, in its own words, after the label"},
    {"create_vat_rate", "input.label", Kind::Text, "Denumire", nullptr, nullptr, "200"},
    {"create_vat_rate", "input.active", Kind::Free, nullptr, kFlag},
    {"create_vat_rate", "input.sortOrder", Kind::Count, "Ordinea în listă", nullptr, "-999999", "999999"},
    {"update_vat_rate", "id", Kind::Free, nullptr, "installation: a VAT rate of this installation, shared by its companies"},
    {"update_vat_rate", "input.rate", Kind::Free, nullptr, "bounded: a VAT rate held to 0..100 by the VAT rates' own check, in its own words, after the label"},
    {"update_vat_rate", "input.label", Kind::Text, "Denumire", nullptr, nullptr, "200"},
    {"update_vat_rate", "input.active", Kind::Free, nullptr, kFlag},
    {"update_vat_rate", "input.sortOrder", Kind::Count, "Ordinea în listă", nullptr, "-999999", "999999"},
    {"set_vat_rate_active", "id", Kind::Free, nullptr, "installation: a VAT rate of this installation, shared by its companies"},
    {"set_vat_rate_active", "active", Kind::Free, nullptr, kFlag},
    {"delete_vat_rate", "id", Kind::Free, nullptr, "installation: a VAT rate of this installation, shared by its companies"},
    {"vat_rate_note", "ratePct", Kind::Free, "Cota de TVA", "lookup: a rate whose legal note is looked up: a rate no note names answers none, nothing is stored"},
    {"vat_rate_note", "issueDate", Kind::Text, "Data emiterii", nullptr, nullptr, "40"},
    {"list_vat_rates", "activeOnly", Kind::Free, "Doar cele active", kFlag},
});

}  // namespace
}  // namespace tavorin::cmd::door
