// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Lists the arguments of the order and quote commands and the date rules that go with them.
// Creating and updating use typed rows with labels, while status changes, conversions, listings,
// reads and deletes use Free rows that leave the lookup to the handler. The rules in the second
// list then compare two dates of the same call. Orders and quotes mirror each other, so a change
// to one side usually has a twin on the other.
const Rows kRows({
    {"create_order", "args.companyId", Kind::Company},
    {"create_order", "args.contactId", Kind::Id, "Clientul ales nu există în această companie.", "contacts"},
    {"create_order", "args.orderDate", Kind::Date, "Data comenzii"},
    {"create_order", "args.exchangeRate", Kind::Rate, "Cursul de schimb"},
    {"update_order", "id", Kind::Id, nullptr, "orders"},
    {"update_order", "companyId", Kind::Company},
    {"update_order", "input.contactId", Kind::Id, "Clientul ales nu există în această companie.", "contacts"},
    {"update_order", "input.orderDate", Kind::Date, "Data comenzii"},
    {"update_order", "input.exchangeRate", Kind::Rate, "Cursul de schimb"},
    {"set_order_status", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"set_order_status", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"convert_order_to_invoice", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"convert_order_to_invoice", "orderId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"list_orders", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_order", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_order", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_order", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_order", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_quote", "args.companyId", Kind::Company},
    {"create_quote", "args.contactId", Kind::Id, "Clientul ales nu există în această companie.", "contacts"},
    {"create_quote", "args.issueDate", Kind::Date, "Data emiterii"},
    {"create_quote", "args.validUntil", Kind::Date, "Data de valabilitate"},
    {"create_quote", "args.exchangeRate", Kind::Rate, "Cursul de schimb"},
    {"update_quote", "id", Kind::Id, nullptr, "quotes"},
    {"update_quote", "companyId", Kind::Company},
    {"update_quote", "input.contactId", Kind::Id, "Clientul ales nu există în această companie.", "contacts"},
    {"update_quote", "input.issueDate", Kind::Date, "Data emiterii"},
    {"update_quote", "input.validUntil", Kind::Date, "Data de valabilitate"},
    {"update_quote", "input.exchangeRate", Kind::Rate, "Cursul de schimb"},
    {"set_quote_status", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"set_quote_status", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"convert_quote_to_invoice", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"convert_quote_to_invoice", "quoteId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"list_quotes", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_quote", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_quote", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_quote", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_quote", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_order", "args.lines[].quantity", Kind::Quantity, "Cantitatea"},
    {"create_order", "args.lines[].unitPrice", Kind::Amount, "Prețul unitar"},
    {"update_order", "input.lines[].quantity", Kind::Quantity, "Cantitatea"},
    {"update_order", "input.lines[].unitPrice", Kind::Amount, "Prețul unitar"},
    {"create_quote", "args.lines[].quantity", Kind::Quantity, "Cantitatea"},
    {"create_quote", "args.lines[].unitPrice", Kind::Amount, "Prețul unitar"},
    {"update_quote", "input.lines[].quantity", Kind::Quantity, "Cantitatea"},
    {"update_quote", "input.lines[].unitPrice", Kind::Amount, "Prețul unitar"},
}, {
    {"create_quote", "args.issueDate", "args.validUntil", Order::NotBefore, "Oferta nu poate expira înaintea datei emiterii."},
    {"update_quote", "input.issueDate", "input.validUntil", Order::NotBefore, "Oferta nu poate expira înaintea datei emiterii."},
    {"create_order", "args.orderDate", "args.expectedDelivery", Order::NotBefore, "Data livrării nu poate fi înaintea datei comenzii."},
    {"update_order", "input.orderDate", "input.expectedDelivery", Order::NotBefore, "Data livrării nu poate fi înaintea datei comenzii."},
});

}  // namespace
}  // namespace tavorin::cmd::door
