// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Marks the arguments of the company commands as Free, each with a written reason, because the
// company is the very record being looked up and the handler does that itself. The two years are
// likewise bounded by their handlers. Whoever changes such a lookup or bound must revisit its row,
// since the reason given there rests on it.
const Rows kRows({
    {"update_company", "id", Kind::Free, nullptr, "the company itself, which its handler looks up"},
    {"delete_company", "id", Kind::Free, nullptr, "the company itself, which its handler looks up"},
    {"get_company", "id", Kind::Free, nullptr, "the company itself, which its handler looks up"},
    {"get_next_invoice_number", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"vat_registration_status", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"vat_registration_status", "year", Kind::Free, nullptr, "a year its handler bounds"},
    {"tax_regime_status", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"tax_regime_status", "year", Kind::Free, nullptr, "a year its handler bounds"},
});

}  // namespace
}  // namespace tavorin::cmd::door
