// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"compute_sales_journal", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"compute_sales_journal", "dateFrom", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"compute_sales_journal", "dateTo", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"compute_purchase_journal", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"compute_purchase_journal", "dateFrom", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"compute_purchase_journal", "dateTo", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"aging_report", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_dashboard_figures", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_dashboard_figures", "month", Kind::Free, nullptr, "a month its handler reads strictly"},
    {"get_dashboard_figures", "trendTo", Kind::Free, nullptr, "a month its handler reads strictly"},
    {"export_aging_csv", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"generate_vat_report", "dateFrom", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"generate_vat_report", "dateTo", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"generate_vat_report", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"export_report", "params.dateFrom", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"export_report", "params.dateTo", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"export_report", "params.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"export_invoices_xlsx", "filter.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"export_invoices_xlsx", "filter.dateFrom", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"export_invoices_xlsx", "filter.dateTo", Kind::Free, nullptr, "a date its handler reads strictly"},
});

}  // namespace
}  // namespace tavorin::cmd::door
