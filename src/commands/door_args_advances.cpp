// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares two parallel sets of settlement commands, one for issued invoices and one for received
// ones, which differ in the id kinds they name. Keep the sides apart: an "invoices" id is looked
// up through a different owner than a "received_invoices" id, and a kind nobody registered makes
// owner_of throw. The rows with a companyId give the company that the ids beside them must belong
// to. Amounts and rates use the default bounds, so a VAT rate of 19 passes and 101 is refused,
// while a negative base such as -50.00 is within the range for money.
const Rows kRows({
    // An advance invoice deducted on the final one, issued or received.
    {"create_advance_settlement", "input.companyId", Kind::Company},
    {"create_advance_settlement", "input.finalInvoiceId", Kind::Id, nullptr, "invoices"},
    {"create_advance_settlement", "input.advanceInvoiceId", Kind::Id, nullptr, "invoices"},
    {"create_advance_settlement", "input.advanceBase", Kind::Amount, "Baza avansului"},
    {"create_advance_settlement", "input.advanceVat", Kind::Amount, "TVA-ul avansului"},
    {"create_advance_settlement", "input.advanceVatRate", Kind::Percent, "Cota TVA a avansului"},
    {"delete_advance_settlement", "id", Kind::Id, nullptr, "advance_invoice_settlements"},
    {"delete_advance_settlement", "companyId", Kind::Company},
    {"get_advance_settlement", "id", Kind::Id, nullptr, "advance_invoice_settlements"},
    {"get_advance_settlement", "companyId", Kind::Company},
    {"list_advance_settlements", "companyId", Kind::Company},
    {"list_advance_settlements", "finalInvoiceId", Kind::Id, nullptr, "invoices"},
    {"create_advance_received_settlement", "input.companyId", Kind::Company},
    {"create_advance_received_settlement", "input.finalReceivedId", Kind::Id, nullptr, "received_invoices"},
    {"create_advance_received_settlement", "input.advanceReceivedId", Kind::Id, nullptr, "received_invoices"},
    {"create_advance_received_settlement", "input.advanceBase", Kind::Amount, "Baza avansului"},
    {"create_advance_received_settlement", "input.advanceVat", Kind::Amount, "TVA-ul avansului"},
    {"create_advance_received_settlement", "input.advanceVatRate", Kind::Percent, "Cota TVA a avansului"},
    {"delete_advance_received_settlement", "id", Kind::Id, nullptr, "advance_received_settlements"},
    {"delete_advance_received_settlement", "companyId", Kind::Company},
    {"get_advance_received_settlement", "id", Kind::Id, nullptr, "advance_received_settlements"},
    {"get_advance_received_settlement", "companyId", Kind::Company},
    {"list_advance_received_settlements", "companyId", Kind::Company},
    {"list_advance_received_settlements", "finalReceivedId", Kind::Id, nullptr, "received_invoices"},
});

}  // namespace
}  // namespace tavorin::cmd::door
