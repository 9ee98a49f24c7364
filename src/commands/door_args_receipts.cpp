// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"create_receipt", "companyId", Kind::Company},
    {"create_receipt", "input.amount", Kind::Amount, "Suma"},
    {"create_receipt", "input.issueDate", Kind::Date, "Data emiterii"},
    {"create_receipt", "input.contactId", Kind::Id, "Plătitorul ales nu este un contact al companiei specificate.", "contacts"},
    {"create_receipt", "input.invoiceId", Kind::Id, "Factura asociată nu aparține companiei specificate.", "invoices"},
    {"get_receipt", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_receipt", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_receipts", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_receipt", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_receipt", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"generate_receipt_pdf", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"generate_receipt_pdf", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
