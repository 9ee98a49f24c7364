// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Lists the arguments of the fiscal receipt commands in two styles. Creating and updating have
// typed rows with labels, limits and a table for the id, while the remaining commands have Free
// rows that name what their handler checks. Moving a command from one style to the other therefore
// means moving the check as well as editing the row. The receipt is called id in some commands and
// receiptId in those that work on its VAT lines or invoice links.
const Rows kRows({
    {"create_fiscal_receipt", "companyId", Kind::Company},
    {"create_fiscal_receipt", "input.nrZ", Kind::Count, "Numărul raportului Z", "", "1", nullptr},
    {"create_fiscal_receipt", "input.reportDate", Kind::Date, "Data raportului Z"},
    {"create_fiscal_receipt", "input.nrBonuri", Kind::Count, "Numărul de bonuri", "", "0", nullptr},
    {"create_fiscal_receipt", "input.total", Kind::Amount, "Totalul"},
    {"create_fiscal_receipt", "input.numerar", Kind::Amount, "Numerar"},
    {"create_fiscal_receipt", "input.card", Kind::Amount, "Card"},
    {"create_fiscal_receipt", "input.tichete", Kind::Amount, "Tichete"},
    {"update_fiscal_receipt", "id", Kind::Id, nullptr, "fiscal_receipts"},
    {"update_fiscal_receipt", "companyId", Kind::Company},
    {"update_fiscal_receipt", "input.nrZ", Kind::Count, "Numărul raportului Z", "", "1", nullptr},
    {"update_fiscal_receipt", "input.reportDate", Kind::Date, "Data raportului Z"},
    {"update_fiscal_receipt", "input.nrBonuri", Kind::Count, "Numărul de bonuri", "", "0", nullptr},
    {"update_fiscal_receipt", "input.total", Kind::Amount, "Totalul"},
    {"update_fiscal_receipt", "input.numerar", Kind::Amount, "Numerar"},
    {"update_fiscal_receipt", "input.card", Kind::Amount, "Card"},
    {"update_fiscal_receipt", "input.tichete", Kind::Amount, "Tichete"},
    {"delete_fiscal_receipt", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_fiscal_receipt", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_fiscal_receipt", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_fiscal_receipt", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_fiscal_receipts", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_fiscal_receipts", "dateFrom", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"list_fiscal_receipts", "dateTo", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"set_fiscal_receipt_vat_lines", "receiptId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"set_fiscal_receipt_vat_lines", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"set_fiscal_receipt_vat_lines", "lines[].rate", Kind::Free, nullptr, "a percentage its handler bounds"},
    {"add_fiscal_receipt_invoice_link", "receiptId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"add_fiscal_receipt_invoice_link", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"add_fiscal_receipt_invoice_link", "input.invoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"add_fiscal_receipt_invoice_link", "input.amount", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"remove_fiscal_receipt_invoice_link", "linkId", Kind::Free, nullptr, "a link of the receipt named beside it, looked up with it"},
    {"remove_fiscal_receipt_invoice_link", "receiptId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"remove_fiscal_receipt_invoice_link", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"set_fiscal_receipt_status", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"set_fiscal_receipt_status", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"settle_fiscal_receipt_pos", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"settle_fiscal_receipt_pos", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
