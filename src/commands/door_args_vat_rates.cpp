// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"get_vat_rate", "id", Kind::Free, nullptr, "a VAT rate of this installation, shared by its companies"},
    {"create_vat_rate", "input.rate", Kind::Free, nullptr, "a VAT rate its handler holds to 0..100 with its own words"},
    {"update_vat_rate", "id", Kind::Free, nullptr, "a VAT rate of this installation, shared by its companies"},
    {"update_vat_rate", "input.rate", Kind::Free, nullptr, "a VAT rate its handler holds to 0..100 with its own words"},
    {"set_vat_rate_active", "id", Kind::Free, nullptr, "a VAT rate of this installation, shared by its companies"},
    {"delete_vat_rate", "id", Kind::Free, nullptr, "a VAT rate of this installation, shared by its companies"},
    {"vat_rate_note", "ratePct", Kind::Free, nullptr, "a percentage its handler bounds"},
    {"vat_rate_note", "issueDate", Kind::Free, nullptr, "a date its handler reads strictly"},
});

}  // namespace
}  // namespace tavorin::cmd::door
