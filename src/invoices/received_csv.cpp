/*
 * Writes the chosen received invoices as one CSV text, in the order given.
 */
#include "invoices/received_csv.h"

#include "support/csv.h"

namespace tavorin::invoicing {

std::string build_received_csv(const std::vector<db::ReceivedCsvRow>& rows) {
  // The literal is split because a hex escape runs on: the F of Furnizor would be read as part of
  // \xBF.
  std::string csv = "\xEF\xBB\xBF" "Furnizor,CUI,Serie-Număr,Dată,Net,TVA,Total,Monedă,Status\r\n";
  for (const auto& r : rows) {
    // Series AB with number 12 gives AB-12.
    const std::string doc_number = r.series.empty() ? r.number : r.series + "-" + r.number;
    csv += csv::csv_safe_field(r.issuer_name) + "," + csv::csv_safe_field(r.issuer_cui) + "," +
           csv::csv_safe_field(doc_number) + "," + csv::csv_safe_field(r.issue_date) + "," +
           csv::csv_quote_field(r.net_amount) + "," + csv::csv_quote_field(r.vat_amount) + "," +
           csv::csv_quote_field(r.total_amount) + "," + csv::csv_safe_field(r.currency) + "," +
           csv::csv_safe_field(r.status) + "\r\n";
  }
  return csv;
}

}  // namespace tavorin::invoicing
