// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares the arguments of the commands that store credentials and push, reconcile or confirm an
// invoice. Each command names its company, and the four that work on one invoice pair it with an
// id tied to the invoices table. The company row of set_smartbill_credentials has a full message
// of its own in the label's place. inSmartbill is Free but carries kFlag, where other Free rows
// have a written reason.
const Rows kRows({
    {"set_smartbill_credentials", "companyId", Kind::Company, "ID-ul companiei este obligatoriu."},
    {"set_smartbill_credentials", "user", Kind::Text, "Utilizator SmartBill", nullptr, nullptr, "200"},
    {"set_smartbill_credentials", "token", Kind::Text, "Token SmartBill", nullptr, nullptr, "1000"},
    {"get_smartbill_credentials", "companyId", Kind::Company},
    {"smartbill_push_invoice", "companyId", Kind::Company},
    {"smartbill_push_invoice", "invoiceId", Kind::Id, nullptr, "invoices"},
    {"get_smartbill_push", "companyId", Kind::Company},
    {"get_smartbill_push", "invoiceId", Kind::Id, nullptr, "invoices"},
    {"smartbill_reconcile_push", "companyId", Kind::Company},
    {"smartbill_reconcile_push", "invoiceId", Kind::Id, nullptr, "invoices"},
    {"smartbill_confirm_push", "companyId", Kind::Company},
    {"smartbill_confirm_push", "invoiceId", Kind::Id, nullptr, "invoices"},
    {"smartbill_confirm_push", "inSmartbill", Kind::Free, "Existentă în SmartBill", kFlag},
    {"smartbill_confirm_push", "number", Kind::Text, "Număr", nullptr, nullptr, "1000"},
});

}  // namespace
}  // namespace tavorin::cmd::door
