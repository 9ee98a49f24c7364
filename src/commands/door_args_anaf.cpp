// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares what the ANAF commands accept, most of them needing only an existing company. The
// invoice id of the status check carries a whole sentence as its label, so that sentence is the
// entire refusal, while the unlabelled ids get a text built from the kind's noun. The inbox's
// "days" runs from 0 to 3650, both included. The client secret has only a length limit and no
// lower bound, so a blank one is not refused here.
const Rows kRows({
    {"anaf_authorize", "companyId", Kind::Company},
    {"anaf_refresh_certificate", "companyId", Kind::Company},
    {"anaf_is_authenticated", "companyId", Kind::Company},
    {"anaf_logout", "companyId", Kind::Company},
    {"anaf_get_certificates", "companyId", Kind::Company},
    {"anaf_revoke_certificate", "companyId", Kind::Company},
    {"anaf_submit_invoice", "companyId", Kind::Company},
    {"anaf_submit_invoice", "invoiceId", Kind::Id, nullptr, "invoices"},
    {"anaf_submit_invoice", "testMode", Kind::Free, nullptr, kFlag},
    {"anaf_submit_invoice", "confirmNotSentBefore", Kind::Free, "Confirmarea că factura nu a mai fost trimisă", kFlag},
    {"anaf_check_invoice_status", "companyId", Kind::Company},
    {"anaf_check_invoice_status", "invoiceId", Kind::Id, "Factura nu aparține companiei selectate.", "invoices"},
    {"anaf_check_invoice_status", "testMode", Kind::Free, nullptr, kFlag},
    {"anaf_reopen_rejected_invoice", "companyId", Kind::Company},
    {"anaf_reopen_rejected_invoice", "invoiceId", Kind::Id, nullptr, "invoices"},
    {"anaf_list_spv_inbox", "companyId", Kind::Company},
    {"anaf_list_spv_inbox", "days", Kind::Count, "Numărul de zile", nullptr, "0", "3650"},
    {"anaf_list_spv_inbox", "testMode", Kind::Free, nullptr, kFlag},
    {"anaf_set_oauth_client_secret", "secret", Kind::Text, "Secretul clientului OAuth", nullptr, nullptr, "1000"},
});

}  // namespace
}  // namespace tavorin::cmd::door
