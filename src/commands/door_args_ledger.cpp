// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Holds the argument table of the accounting commands: chart of accounts, period locks, manual
// journals, closings and ledger reports. Three shared texts come first because the rows below use
// them by name. The first list gives each argument a kind, and the second compares two arguments
// of one command. Every command here names its company with a Company row. A command's name and
// path must be spelled alike in both lists, since plain strings are all that join them.
constexpr const char* kFrom = "Data de început";
// Goes with kFrom: wherever a command takes periodFrom it also takes periodTo, so a change of
// wording here reaches every range in the table at once.
constexpr const char* kTo = "Data de sfârșit";
// Shared by all five order rules in the second list. It says the end may not come before the
// start, so a range of a single day, such as 2025-03-31 to 2025-03-31, is in order, while
// 2025-03-31 to 2025-03-01 is not.
constexpr const char* kRangeOrder = "Data de sfârșit nu poate fi înaintea datei de început.";

// The last two fields of a row are its lower and upper limits, written as strings. For
// accountClass they are 1 and 9, so 1 and 9 are both valid classes and 0 or 10 fall outside. Text
// rows leave the lower one null and give just the upper. The account rows for create and update
// carry the same limits, and need changing together, or an account could be created with a value
// that a later update does not accept.
const Rows kRows({
    {"list_accounts", "companyId", Kind::Company},
    {"get_account", "id", Kind::Id, nullptr, "chart_of_accounts"},
    {"get_account", "companyId", Kind::Company},
    {"create_account", "companyId", Kind::Company},
    {"create_account", "input.accountCode", Kind::Text, "Cod cont", "", nullptr, "20"},
    {"create_account", "input.accountName", Kind::Text, "Denumire", "", nullptr, "200"},
    {"create_account", "input.accountClass", Kind::Count, "Clasă", "", "1", "9"},
    {"create_account", "input.parentCode", Kind::Text, "Cont părinte (cod)", "", nullptr, "20"},
    {"update_account", "id", Kind::Id, nullptr, "chart_of_accounts"},
    {"update_account", "companyId", Kind::Company},
    {"update_account", "input.accountCode", Kind::Text, "Cod cont", "", nullptr, "20"},
    {"update_account", "input.accountName", Kind::Text, "Denumire", "", nullptr, "200"},
    {"update_account", "input.accountClass", Kind::Count, "Clasă", "", "1", "9"},
    {"update_account", "input.parentCode", Kind::Text, "Cont părinte (cod)", "", nullptr, "20"},
    {"delete_account", "id", Kind::Id, nullptr, "chart_of_accounts"},
    {"delete_account", "companyId", Kind::Company},
    {"seed_standard_accounts", "companyId", Kind::Company},
    {"reconcile_gl", "companyId", Kind::Company},
    {"reconcile_gl", "periodFrom", Kind::Date, kFrom},
    {"reconcile_gl", "periodTo", Kind::Date, kTo},
    {"lock_period", "companyId", Kind::Company},
    {"lock_period", "period", Kind::Month, "Perioadă"},
    {"lock_period", "note", Kind::Text, "Notă", "", nullptr, "1000"},
    {"unlock_period", "companyId", Kind::Company},
    {"unlock_period", "period", Kind::Month, "Perioadă"},
    {"is_period_locked", "companyId", Kind::Company},
    {"is_period_locked", "period", Kind::Month, "Perioadă"},
    {"list_period_locks", "companyId", Kind::Company},
    {"create_manual_journal", "companyId", Kind::Company},
    {"create_manual_journal", "date", Kind::Date, "Data notei"},
    {"create_manual_journal", "description", Kind::Text, "Descriere", "", nullptr, "500"},
    // A blank code or a negative figure is refused by the handler, which names the line.
    {"create_manual_journal", "lines[].accountCode", Kind::Text, "Cont", "", nullptr, "20"},
    {"create_manual_journal", "lines[].debit", Kind::Amount, "Debit"},
    {"create_manual_journal", "lines[].credit", Kind::Amount, "Credit"},
    {"list_manual_journals", "companyId", Kind::Company},
    {"list_manual_journals", "periodFrom", Kind::Date, kFrom},
    {"list_manual_journals", "periodTo", Kind::Date, kTo},
    {"delete_manual_journal", "companyId", Kind::Company},
    {"delete_manual_journal", "sourceId", Kind::Free, nullptr, "the document a note comes from, looked up with the note"},
    {"check_gl_balances", "companyId", Kind::Company},
    {"repair_gl_balances", "companyId", Kind::Company},
    {"post_income_tax", "companyId", Kind::Company},
    {"post_income_tax", "periodFrom", Kind::Date, kFrom},
    {"post_income_tax", "periodTo", Kind::Date, kTo},
    {"post_income_tax", "amount", Kind::Amount, "Suma impozitului"},
    {"close_period", "companyId", Kind::Company},
    {"close_period", "periodFrom", Kind::Date, kFrom},
    {"close_period", "periodTo", Kind::Date, kTo},
    {"post_annual_close", "companyId", Kind::Company},
    {"post_annual_close", "year", Kind::Year, "Anul"},
    {"close_vat_period", "companyId", Kind::Company},
    {"close_vat_period", "periodFrom", Kind::Date, kFrom},
    {"close_vat_period", "periodTo", Kind::Date, kTo},
    {"generate_gl_entries", "companyId", Kind::Company},
    {"generate_gl_entries", "periodFrom", Kind::Date, kFrom},
    {"generate_gl_entries", "periodTo", Kind::Date, kTo},
    {"trial_balance", "companyId", Kind::Company},
    {"trial_balance", "periodFrom", Kind::Date, kFrom},
    {"trial_balance", "periodTo", Kind::Date, kTo},
    {"trial_balance", "excludeSourceTypes[]", Kind::Text, "Tip de jurnal exclus", "", nullptr, "50"},
    {"journal_register", "companyId", Kind::Company},
    {"journal_register", "periodFrom", Kind::Date, kFrom},
    {"journal_register", "periodTo", Kind::Date, kTo},
    {"general_ledger", "companyId", Kind::Company},
    {"general_ledger", "periodFrom", Kind::Date, kFrom},
    {"general_ledger", "periodTo", Kind::Date, kTo},
    {"general_ledger", "accountCode", Kind::Text, "Cont", "", nullptr, "20"},
    {"partner_ledger", "companyId", Kind::Company},
    {"partner_ledger", "partnerCui", Kind::Text, "CUI partener", "", nullptr, "50"},
    {"partner_ledger", "periodFrom", Kind::Date, kFrom},
    {"partner_ledger", "periodTo", Kind::Date, kTo},
    {"profit_and_loss", "companyId", Kind::Company},
    {"profit_and_loss", "periodFrom", Kind::Date, kFrom},
    {"profit_and_loss", "periodTo", Kind::Date, kTo},
}, {
    // A run over a range that ends before it begins would touch nothing and
    // answer as if done.
    {"generate_gl_entries", "periodFrom", "periodTo", Order::NotBefore, kRangeOrder},
    {"reconcile_gl", "periodFrom", "periodTo", Order::NotBefore, kRangeOrder},
    {"post_income_tax", "periodFrom", "periodTo", Order::NotBefore, kRangeOrder},
    {"close_period", "periodFrom", "periodTo", Order::NotBefore, kRangeOrder},
    {"close_vat_period", "periodFrom", "periodTo", Order::NotBefore, kRangeOrder},
});

}  // namespace
}  // namespace tavorin::cmd::door
