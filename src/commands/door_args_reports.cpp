// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares the arguments of the report and export commands, one row for a command and an argument
// path, then two rules that compare a pair of dates. Nothing in the file names either table again,
// so both act through their constructors alone. A dotted path such as params.dateFrom reaches into
// a nested record and has to match the shape the handler decodes. The order rules repeat the paths
// of their rows, so a renamed path changes in both tables. With them, a dateFrom of 2024-05-31 and
// a dateTo of 2024-05-01 is a reversed period for export_report and export_invoices_xlsx; the
// journals and generate_vat_report have no such rule here.
const Rows kRows({
    {"compute_sales_journal", "companyId", Kind::Company},
    {"compute_sales_journal", "dateFrom", Kind::Date, "Data de început"},
    {"compute_sales_journal", "dateTo", Kind::Date, "Data de sfârșit"},
    {"compute_purchase_journal", "companyId", Kind::Company},
    {"compute_purchase_journal", "dateFrom", Kind::Date, "Data de început"},
    {"compute_purchase_journal", "dateTo", Kind::Date, "Data de sfârșit"},
    {"aging_report", "companyId", Kind::Company, kSelectCompany},
    {"aging_report", "direction", Kind::Text, "Direcție", nullptr, nullptr, "20"},
    {"aging_report", "asOf", Kind::Date, "Data de referință"},
    {"get_dashboard_figures", "companyId", Kind::Company, kSelectCompany},
    {"get_dashboard_figures", "month", Kind::Month, "Luna aleasă nu este validă (aaaa-ll)."},
    {"get_dashboard_figures", "trendTo", Kind::Month, "Luna de final a tendinței nu este validă (aaaa-ll)."},
    {"export_aging_csv", "companyId", Kind::Company, nullptr, kBlankRefusedByHandler},
    {"export_aging_csv", "direction", Kind::Text, "Direcție", nullptr, nullptr, "20"},
    {"export_aging_csv", "asOf", Kind::Date, "Data de referință"},
    {"export_aging_csv", "outputPath", Kind::Text, "Fișierul de destinație", nullptr, nullptr, "4096"},
    {"generate_vat_report", "dateFrom", Kind::Date, "Data de început"},
    {"generate_vat_report", "dateTo", Kind::Date, "Data de sfârșit"},
    {"generate_vat_report", "companyId", Kind::Company, kSelectCompany},
    {"export_report", "params.dateFrom", Kind::Date, "Data de început"},
    {"export_report", "params.dateTo", Kind::Date, "Data de sfârșit"},
    {"export_report", "params.companyId", Kind::Company},
    {"export_report", "reportType", Kind::Text, "Tipul raportului", nullptr, "1", "50"},
    {"export_report", "format", Kind::Text, "Formatul", nullptr, "1", "20"},
    {"export_report", "outputPath", Kind::Text, "Fișierul de destinație", nullptr, nullptr, "4096"},
    {"export_invoices_xlsx", "filter.companyId", Kind::Company},
    {"export_invoices_xlsx", "filter.dateFrom", Kind::Date, "Data de început"},
    {"export_invoices_xlsx", "filter.dateTo", Kind::Date, "Data de sfârșit"},
    {"export_invoices_xlsx", "outputPath", Kind::Text, "Fișierul de destinație", nullptr, nullptr, "4096"},
});

// A declaration or an extract is never written for a period that ends before it starts.
const Rows kReversedPeriods({}, {
    {"export_report", "params.dateFrom", "params.dateTo", Order::NotBefore, kReversedPeriod},
    {"export_invoices_xlsx", "filter.dateFrom", "filter.dateTo", Order::NotBefore, kReversedPeriod},
});

}  // namespace
}  // namespace tavorin::cmd::door
