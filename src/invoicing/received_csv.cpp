/*
 * Turns received invoices into CSV text, one CRLF-ended line per row under a fixed Romanian
 * header, with text cells going through an extra guard before quoting.
 */
#include "invoicing/received_csv.h"

namespace tavorin::invoicing {

std::string received_csv_quote(std::string_view s) {
  // Cells without a comma, quote or line break stay bare; otherwise a"b,c becomes "a""b,c".
  if (s.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

std::string received_csv_safe(std::string_view s) {
  // Spreadsheets can run text starting with these characters as a formula, so =A1 is written '=A1.
  if (!s.empty() && (s[0] == '\t' || s[0] == '\r' || s[0] == '+' || s[0] == '-' || s[0] == '=' || s[0] == '@'))
    return received_csv_quote("'" + std::string(s));
  return received_csv_quote(s);
}

std::string build_received_csv(const std::vector<db::ReceivedCsvRow>& rows) {
  // The literal is split after the UTF-8 mark because F is a hex digit and would extend the \xBF
  // escape.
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
