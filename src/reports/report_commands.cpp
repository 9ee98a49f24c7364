// The management reports: the aged balance (on screen and as CSV), the VAT
// summary of a period (on screen and as a CSV or JSON file) and the invoice
// register as a workbook.
#include <system_error>

#include "commands/families.h"
#include "companies/companies.h"
#include "ledger/vat_aggregates.h"
#include "payments/payment_reads.h"
#include "platform/known_folders.h"
#include "reports/aging.h"
#include "reports/dashboard.h"
#include "reports/invoice_register.h"
#include "reports/vat_report.h"
#include "state/app.h"
#include "support/clock.h"
#include "support/dest_path.h"
#include "support/json_args.h"
#include "support/pending_file.h"
#include "support/private_files.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

// Every figure of one answer sees the books at one moment.
template <class F>
auto in_read_transaction(AppState& state, F&& f) {
  auto c = state.pool->acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  auto r = f(*c);
  tx.commit();
  return r;
}

void require_company(const std::string& company_id) {
  if (text::trim(company_id).empty()) throw AppError::validation("Selectați o companie activă.");
}

// A text file the user chose, replaced whole or left as it was.
void write_user_text(const std::filesystem::path& path, const std::string& text) {
  try {
    support::write_file_in_place(path, text);
  } catch (const std::system_error& e) {
    throw AppError::other(e.code().message());
  }
}

// ---- the aged balance ----------------------------------------------------------

reports::AgingReport aging(AppState& state, const std::string& company_id, const std::string& direction,
                           const std::string& as_of) {
  require_company(company_id);
  const auto dir = reports::read_aging_direction(direction);
  // At a day the ages step only the documents that may be open then, on one connection.
  if (dir == reports::AgingDirection::Payable || payments::paid_through_bound(as_of))
    return in_read_transaction(
        state, [&](db::Connection& c) { return reports::compute_aging(c, company_id, as_of, dir); });
  // At a text that is no day the receivables' payments are read beside the
  // invoices when a second connection sees the same books (see get_dashboard_figures).
  auto c = state.pool->acquire();
  reports::SameBooksBeside same(*state.pool);
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  auto r = reports::receivables_aging(*c, same, company_id, as_of, true);
  tx.commit();
  return r;
}

Json aging_report(Ctx&, AppState& state, std::string company_id, std::string direction, std::string as_of) {
  return reports::aging_json(aging(state, company_id, direction, as_of));
}

Json export_aging_csv(Ctx& cx, AppState& state, std::string company_id, std::string direction, std::string as_of,
                      std::string output_path) {
  const auto dest = support::validate_dest_path(output_path, cx.app.app_data_dir());
  write_user_text(dest, reports::aging_csv(aging(state, company_id, direction, as_of)));
  return output_path;
}

// ---- the VAT summary -------------------------------------------------------------

Json generate_vat_report(Ctx&, AppState& state, std::string date_from, std::string date_to,
                         std::optional<std::string> company_id) {
  return reports::vat_report_json(in_read_transaction(
      state, [&](db::Connection& c) { return reports::build_vat_report(c, date_from, date_to, company_id); }));
}

struct ExportReportParams {
  std::optional<std::string> date_from, date_to, company_id;
  static ExportReportParams decode(const Json& v) {
    args::expect_object(v, "ExportReportParams");
    return {args::field<std::optional<std::string>>(v, "dateFrom"),
            args::field<std::optional<std::string>>(v, "dateTo"),
            args::field<std::optional<std::string>>(v, "companyId")};
  }
};

Json export_report(Ctx& cx, AppState& state, std::string report_type, ExportReportParams params, std::string format,
                   std::string output_path) {
  const auto dest = support::validate_dest_path(output_path, cx.app.app_data_dir());
  const std::string from = params.date_from.value_or("2000-01-01");
  const std::string to = params.date_to.value_or("2099-12-31");
  if (report_type != "vat") throw AppError::other("Tip raport necunoscut: " + report_type);
  const auto report = in_read_transaction(
      state, [&](db::Connection& c) { return reports::build_vat_report(c, from, to, params.company_id); });
  // A file of lei figures cannot hold an invoice that has none.
  if (!report.unconverted.empty()) throw AppError::validation(ledger::missing_rate_text(report.unconverted));
  write_user_text(dest, format == "json" ? reports::vat_report_json_text(report) : reports::vat_report_csv(report));
  return output_path;
}

// ---- the overview ---------------------------------------------------------------

// The figures the overview's cards share, in one read transaction: `month` is
// the month shown and `trendTo` the last month of the six-month trend (both
// "YYYY-MM").
Json get_dashboard_figures(Ctx&, AppState& state, std::string company_id, std::string month, std::string trend_to) {
  require_company(company_id);
  auto c = state.pool->acquire();
  // Asked for once the call holds its own connection (a pool of one is never
  // waited on) and before its first read, so that it can tell whether it
  // sees the same books.
  reports::SameBooksBeside same(*state.pool);
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const db::Company company = db::load_company(*c, company_id);
  Json r = reports::dashboard_figures(*c, *state.pool,
                                      reports::DashboardRequest{company_id, company.tax_regime, month, trend_to}, same);
  tx.commit();
  return r;
}

// ---- the invoice register --------------------------------------------------------

struct XlsxExportFilter {
  std::optional<std::string> company_id, date_from, date_to;
  static XlsxExportFilter decode(const Json& v) {
    args::expect_object(v, "XlsxExportFilter");
    return {args::field<std::optional<std::string>>(v, "companyId"),
            args::field<std::optional<std::string>>(v, "dateFrom"),
            args::field<std::optional<std::string>>(v, "dateTo")};
  }
};

Json export_invoices_xlsx(Ctx& cx, AppState& state, XlsxExportFilter filter, std::string output_path) {
  const auto dest = support::validate_dest_path(output_path, cx.app.app_data_dir());
  const auto scratch = platform::private_temp_dir(cx.app.app_data_dir(), cx.app.log_dir());
  const invoicing::RegisterFilter f{filter.company_id, filter.date_from, filter.date_to};
  auto c = state.pool->acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  std::optional<reports::RegisterHeading> heading;
  if (filter.company_id) {
    try {
      const auto co = db::load_company(*c, *filter.company_id);
      heading = reports::RegisterHeading{co.legal_name, co.cui, co.city};
    } catch (const AppError& e) {
      if (e.kind() != AppError::Kind::NotFound) throw;
    }
  }
  reports::write_invoice_register(*c, f, heading, now_unix(), dest, scratch);
  tx.commit();
  return nullptr;
}

void register_report_commands(CommandTable& t) {
  t.add("aging_report", Mode::Async, aging_report, {"state", "companyId", "direction", "asOf"});
  t.add("get_dashboard_figures", Mode::Async, get_dashboard_figures, {"state", "companyId", "month", "trendTo"});
  t.add("export_aging_csv", Mode::Async, export_aging_csv, {"state", "companyId", "direction", "asOf", "outputPath"});
  t.add("generate_vat_report", Mode::Async, generate_vat_report, {"state", "dateFrom", "dateTo", "companyId"});
  t.add("export_report", Mode::Async, export_report, {"state", "reportType", "params", "format", "outputPath"});
  t.add("export_invoices_xlsx", Mode::Async, export_invoices_xlsx, {"state", "filter", "outputPath"});
}

}  // namespace

const FamilyRegistrar kFamily("reports", register_report_commands);

}  // namespace tavorin::cmd
