// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"create_dezmembrare", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_dezmembrare", "input.gestiuneId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_dezmembrare", "input.dismantledProductId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_dezmembrare", "input.dismantledQty", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"create_dezmembrare", "input.dezmembrareDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"create_dezmembrare", "input.lines[].productId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_dezmembrare", "input.lines[].qty", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"create_dezmembrare", "input.lines[].unitFairValue", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"get_dezmembrare", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_dezmembrare", "dezmembrareId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"list_dezmembrari", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"post_dezmembrare", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"post_dezmembrare", "dezmembrareId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_aviz", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_aviz", "input.contactId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_aviz", "input.avizDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"create_aviz", "input.gestiuneId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_aviz", "input.exchangeRate", Kind::Free, nullptr, "a rate its handler reads and bounds"},
    {"create_aviz", "input.lines[].productId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_aviz", "input.lines[].quantity", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"create_aviz", "input.lines[].unitPrice", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"create_aviz", "input.lines[].vatRate", Kind::Free, nullptr, "a percentage its handler bounds"},
    {"get_aviz", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_aviz", "avizId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"list_avize", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"issue_aviz", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"issue_aviz", "avizId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"convert_aviz_to_invoice", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"convert_aviz_to_invoice", "avizId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"convert_aviz_to_invoice", "invoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"invoice_from_aviz", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"invoice_from_aviz", "avizId", Kind::Free, nullptr, "an id its handler looks up in the company"},
});

}  // namespace
}  // namespace tavorin::cmd::door
