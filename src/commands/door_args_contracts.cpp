// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Sets out the arguments of the contract and recurring invoice commands in two lists: one row for
// each argument, then rules that compare two arguments of the same command. Creating and updating
// use the Company and Id kinds, while the commands that read, list, delete or switch a record
// leave the lookup to their handlers and say so in a reason. The second list relies on the first,
// since its paths name dates that are already declared there as Date.
const Rows kRows({
    {"create_contract", "args.companyId", Kind::Company},
    {"create_contract", "args.contactId", Kind::Id, "Clientul ales nu există în această companie.", "contacts"},
    {"create_contract", "args.value", Kind::Amount, nullptr},
    {"create_contract", "args.startDate", Kind::Date, "Data de start"},
    {"create_contract", "args.endDate", Kind::Date, "Data de sfârșit"},
    {"update_contract", "args.id", Kind::Id, nullptr, "contracts"},
    {"update_contract", "args.companyId", Kind::Company},
    {"update_contract", "args.contactId", Kind::Id, "Clientul ales nu există în această companie.", "contacts"},
    {"update_contract", "args.value", Kind::Amount, nullptr},
    {"update_contract", "args.startDate", Kind::Date, "Data de start"},
    {"update_contract", "args.endDate", Kind::Date, "Data de sfârșit"},
    {"set_contract_status", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"set_contract_status", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_contract", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_contract", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_contract", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_contract", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_contracts", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_contract_recurring", "contractId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"list_contract_recurring", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_recurring_invoice", "args.companyId", Kind::Company},
    {"create_recurring_invoice", "args.clientId", Kind::Id, "Clientul ales nu există în această companie.", "contacts"},
    {"create_recurring_invoice", "args.nextIssueDate", Kind::Date, "Data următoarei emiteri"},
    {"create_recurring_invoice", "args.dayOfMonth", Kind::Free, nullptr, "a day its handler holds to 1..28 once the frequency is read"},
    {"create_recurring_invoice", "args.linesJson", Kind::Lines, "Liniile șablonului", "", nullptr, nullptr},
    {"update_recurring_invoice", "args.id", Kind::Id, nullptr, "recurring_invoices"},
    {"update_recurring_invoice", "args.companyId", Kind::Company},
    {"update_recurring_invoice", "args.nextIssueDate", Kind::Date, "Data următoarei emiteri"},
    {"update_recurring_invoice", "args.dayOfMonth", Kind::Free, nullptr, "a day its handler holds to 1..28 once the frequency is read"},
    {"update_recurring_invoice", "args.linesJson", Kind::Lines, "Liniile șablonului", "", nullptr, nullptr},
    {"toggle_recurring_active", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"toggle_recurring_active", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_recurring_invoice", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_recurring_invoice", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_recurring_invoices", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
}, {
    {"create_contract", "args.startDate", "args.endDate", Order::NotBefore, "Data de sfârșit a contractului nu poate fi înaintea datei de start."},
    {"update_contract", "args.startDate", "args.endDate", Order::NotBefore, "Data de sfârșit a contractului nu poate fi înaintea datei de start."},
});

}  // namespace
}  // namespace tavorin::cmd::door
