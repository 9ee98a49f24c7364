// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"compute_sales_journal", "companyId", Kind::Company},
    {"compute_sales_journal", "dateFrom", Kind::Date},
    {"compute_sales_journal", "dateTo", Kind::Date},
    {"compute_purchase_journal", "companyId", Kind::Company},
    {"compute_purchase_journal", "dateFrom", Kind::Date},
    {"compute_purchase_journal", "dateTo", Kind::Date},
    {"aging_report", "companyId", Kind::Company, kSelectCompany},
    {"aging_report", "direction", Kind::Text, nullptr, nullptr, nullptr, "20"},
    {"aging_report", "asOf", Kind::Date},
    {"get_dashboard_figures", "companyId", Kind::Company, kSelectCompany},
    {"get_dashboard_figures", "month", Kind::Month, "Luna aleasă nu este validă (aaaa-ll)."},
    {"get_dashboard_figures", "trendTo", Kind::Month, "Luna de final a tendinței nu este validă (aaaa-ll)."},
    {"export_aging_csv", "companyId", Kind::Company, nullptr, kBlankRefusedByHandler},
    {"export_aging_csv", "direction", Kind::Text, nullptr, nullptr, nullptr, "20"},
    {"export_aging_csv", "asOf", Kind::Date},
    {"export_aging_csv", "outputPath", Kind::Text, nullptr, nullptr, nullptr, "4096"},
    {"generate_vat_report", "dateFrom", Kind::Date},
    {"generate_vat_report", "dateTo", Kind::Date},
    {"generate_vat_report", "companyId", Kind::Company, kSelectCompany},
    {"export_report", "params.dateFrom", Kind::Date},
    {"export_report", "params.dateTo", Kind::Date},
    {"export_report", "params.companyId", Kind::Company},
    {"export_report", "reportType", Kind::Text, nullptr, nullptr, "1", "50"},
    {"export_report", "format", Kind::Text, nullptr, nullptr, "1", "20"},
    {"export_report", "outputPath", Kind::Text, nullptr, nullptr, nullptr, "4096"},
    {"export_invoices_xlsx", "filter.companyId", Kind::Company},
    {"export_invoices_xlsx", "filter.dateFrom", Kind::Date},
    {"export_invoices_xlsx", "filter.dateTo", Kind::Date},
    {"export_invoices_xlsx", "outputPath", Kind::Text, nullptr, nullptr, nullptr, "4096"},
});

// A declaration or an extract is never written for a period that ends before it starts.
const Rows kReversedPeriods({}, {
    {"export_report", "params.dateFrom", "params.dateTo", Order::NotBefore, kReversedPeriod},
    {"export_invoices_xlsx", "filter.dateFrom", "filter.dateTo", Order::NotBefore, kReversedPeriod},
});

}  // namespace
}  // namespace tavorin::cmd::door
