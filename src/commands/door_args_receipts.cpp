// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares the arguments for creating, reading, listing, deleting and printing receipts. The payer
// and the invoice are Id rows tied to their tables, with messages that speak of belonging to the
// company, so a record of another company does not qualify. Text limits differ by field: 10 for
// the currency, 20 for the series, 200 for the payer's name and 2000 for notes. Reading, deleting
// and printing take the same pair of id and company.
const Rows kRows({
    {"create_receipt", "companyId", Kind::Company},
    {"create_receipt", "input.amount", Kind::Amount, "Suma"},
    {"create_receipt", "input.issueDate", Kind::Date, "Data emiterii"},
    {"create_receipt", "input.contactId", Kind::Id, "Plătitorul ales nu este un contact al companiei specificate.", "contacts"},
    {"create_receipt", "input.invoiceId", Kind::Id, "Factura asociată nu aparține companiei specificate.", "invoices"},
    {"create_receipt", "input.series", Kind::Text, "Serie", "", nullptr, "20"},
    {"create_receipt", "input.currency", Kind::Text, "Moneda", "", nullptr, "10"},
    {"create_receipt", "input.payerName", Kind::Text, "Plătitor", "", nullptr, "200"},
    {"create_receipt", "input.notes", Kind::Text, "Observații", "", nullptr, "2000"},
    {"get_receipt", "id", Kind::Id, nullptr, "receipts"},
    {"get_receipt", "companyId", Kind::Company},
    {"list_receipts", "companyId", Kind::Company},
    {"delete_receipt", "id", Kind::Id, nullptr, "receipts"},
    {"delete_receipt", "companyId", Kind::Company},
    {"generate_receipt_pdf", "id", Kind::Id, nullptr, "receipts"},
    {"generate_receipt_pdf", "companyId", Kind::Company},
});

}  // namespace
}  // namespace tavorin::cmd::door
