#include "invoices/received_csv.h"

#include "support/csv.h"

namespace tavorin::invoicing {

std::string received_csv_quote(std::string_view s) { return csv::quoted_if_needed(s); }

std::string received_csv_safe(std::string_view s) { return csv::quoted_if_needed(csv::formula_guard(s)); }

std::string build_received_csv(const std::vector<db::ReceivedCsvRow>& rows) {
  std::string csv = "\xEF\xBB\xBF" "Furnizor,CUI,Serie-Număr,Dată,Net,TVA,Total,Monedă,Status\r\n";
  for (const auto& r : rows) {
    const std::string doc_number = r.series.empty() ? r.number : r.series + "-" + r.number;
    csv += received_csv_safe(r.issuer_name) + "," + received_csv_safe(r.issuer_cui) + "," +
           received_csv_safe(doc_number) + "," + received_csv_safe(r.issue_date) + "," +
           received_csv_quote(r.net_amount) + "," + received_csv_quote(r.vat_amount) + "," +
           received_csv_quote(r.total_amount) + "," + received_csv_safe(r.currency) + "," +
           received_csv_safe(r.status) + "\r\n";
  }
  return csv;
}

}  // namespace tavorin::invoicing
