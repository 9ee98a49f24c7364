// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"set_smartbill_credentials", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_smartbill_credentials", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"smartbill_push_invoice", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"smartbill_push_invoice", "invoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_smartbill_push", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_smartbill_push", "invoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"smartbill_reconcile_push", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"smartbill_reconcile_push", "invoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"smartbill_confirm_push", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"smartbill_confirm_push", "invoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
});

}  // namespace
}  // namespace tavorin::cmd::door
