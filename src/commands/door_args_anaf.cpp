// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"anaf_authorize", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"anaf_refresh_certificate", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"anaf_is_authenticated", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"anaf_logout", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"anaf_get_certificates", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"anaf_revoke_certificate", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"anaf_submit_invoice", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"anaf_submit_invoice", "invoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"anaf_check_invoice_status", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"anaf_check_invoice_status", "invoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"anaf_reopen_rejected_invoice", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"anaf_reopen_rejected_invoice", "invoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"anaf_list_spv_inbox", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
