// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Describes the arguments for daily allowances, treasury advances and expense reports, ending with
// one rule that compares two dates. An advance or a report is created from an input struct, and
// later commands name it by id and company. A report may point back at an advance, so its
// advanceId is looked up in the same treasury_advances table that the advance commands use. The
// expense lines use a [] path, so one row describes that field for the whole array.
const Rows kRows({
    {"compute_diurna", "companyId", Kind::Company},
    {"compute_diurna", "diurnaAcordata", Kind::Amount, "Diurna acordată"},
    {"compute_diurna", "zileDelegare", Kind::Count, "Numărul de zile al delegației", "", nullptr, "36600"},
    {"compute_diurna", "salariuBrut", Kind::Amount, "Salariul brut"},
    {"compute_diurna", "year", Kind::Year, "Anul"},
    {"compute_diurna", "month", Kind::Month, "Luna trebuie să fie între 1 și 12."},
    {"create_treasury_advance", "input.companyId", Kind::Company},
    {"create_treasury_advance", "input.employeeId", Kind::Id, "Angajatul nu există în companie.", "employees"},
    {"create_treasury_advance", "input.amount", Kind::Amount, "Suma avansului"},
    {"create_treasury_advance", "input.currency", Kind::Text, "Moneda", "", nullptr, "3"},
    {"create_treasury_advance", "input.grantedDate", Kind::Date, "Data acordării"},
    {"create_treasury_advance", "input.method", Kind::Code, "Metoda de plată trebuie să fie cash sau bank.", "cash|bank"},
    {"create_treasury_advance", "input.notes", Kind::Text, "Scop", "", nullptr, "1000"},
    {"return_treasury_advance", "id", Kind::Id, nullptr, "treasury_advances"},
    {"return_treasury_advance", "companyId", Kind::Company},
    {"return_treasury_advance", "returnDate", Kind::Date, "Data restituirii"},
    {"delete_treasury_advance", "id", Kind::Id, nullptr, "treasury_advances"},
    {"delete_treasury_advance", "companyId", Kind::Company},
    {"get_treasury_advance", "id", Kind::Id, nullptr, "treasury_advances"},
    {"get_treasury_advance", "companyId", Kind::Company},
    {"list_treasury_advances", "companyId", Kind::Company},
    {"create_expense_report", "input.companyId", Kind::Company},
    {"create_expense_report", "input.advanceId", Kind::Id, "Avansul legat nu există în companie.", "treasury_advances"},
    {"create_expense_report", "input.employeeId", Kind::Id, "Angajatul nu există în companie.", "employees"},
    // The delegation's days may be typed with one-digit months and days.
    {"create_expense_report", "input.delegationFrom", Kind::Date, "Data de început a delegației", "short"},
    {"create_expense_report", "input.delegationTo", Kind::Date, "Data de sfârșit a delegației", "short"},
    {"create_expense_report", "input.destination", Kind::Text, "Destinație", "", nullptr, "200"},
    {"create_expense_report", "input.days", Kind::Count, "Numărul de zile al delegației", "", nullptr, "36600"},
    {"create_expense_report", "input.diurnaAcordata", Kind::Amount, "Diurna acordată"},
    {"create_expense_report", "input.salariuBaza", Kind::Amount, "Salariul de bază"},
    {"create_expense_report", "input.reportDate", Kind::Date, "Data decontului"},
    {"create_expense_report", "input.notes", Kind::Text, "Note", "", nullptr, "1000"},
    {"create_expense_report", "input.lines[].category", Kind::Text, "Categorie", "", nullptr, "50"},
    {"create_expense_report", "input.lines[].description", Kind::Text, "Descriere", "", nullptr, "500"},
    {"create_expense_report", "input.lines[].amount", Kind::Amount, "Suma liniei"},
    {"create_expense_report", "input.lines[].vatAmount", Kind::Amount, "TVA-ul bonului"},
    {"create_expense_report", "input.lines[].accountCode", Kind::Text, "Cont", "", nullptr, "20"},
    {"create_expense_report", "input.diurnaInterna", Kind::Amount, "Diurna internă"},
    {"get_expense_report", "id", Kind::Id, nullptr, "expense_reports"},
    {"get_expense_report", "companyId", Kind::Company},
    {"list_expense_reports", "companyId", Kind::Company},
    {"approve_expense_report", "id", Kind::Id, nullptr, "expense_reports"},
    {"approve_expense_report", "companyId", Kind::Company},
    {"approve_expense_report", "approveDate", Kind::Date, "Data aprobării"},
    {"delete_expense_report", "id", Kind::Id, nullptr, "expense_reports"},
    {"delete_expense_report", "companyId", Kind::Company},
}, {
    {"create_expense_report", "input.delegationFrom", "input.delegationTo", Order::NotBefore,
     "Data de sfârșit a delegației nu poate fi înaintea datei de început."},
});

}  // namespace
}  // namespace tavorin::cmd::door
