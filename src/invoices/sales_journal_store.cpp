/*
 * Reads the issued invoices of a range and, for one invoice at a time, its lines, in the form the
 * ledger's journal building takes. select_sales_invoices gives the headers with the partner's
 * fiscal code filled in, and the caller then asks sales_lines for each id. Both use cached
 * statements on the connection passed in, so headers, codes and lines come from the same view of
 * the data.
 */
#include "invoices/sales_journal_store.h"

#include <map>

#include "contacts/partner_reads.h"
#include "db/row.h"
#include "ledger/journal_sources.h"

namespace tavorin::invoices::sales_journal_store {

using db::text_or_none;
using support::Decimal;

std::vector<SalesInvoiceRow> select_sales_invoices(db::Connection& read, std::string_view company_id,
                                                   std::string_view from, std::string_view to) {
  // A STORNED invoice is returned as VALIDATED unless a storno of it was issued in its own month
  // or earlier. One issued on 10 March and reversed on 5 April therefore reads VALIDATED, while a
  // reversal on 28 March leaves it STORNED. Months are compared by the first seven characters of
  // the date, such as "2024-03".
  auto st = read.cached(
      "SELECT i.id, i.full_number, i.issue_date, i.contact_id, i.storno_of_invoice_id, "
      "CASE WHEN i.status = 'STORNED' AND NOT EXISTS (SELECT 1 FROM invoices s WHERE s.storno_of_invoice_id = "
      "i.id AND s.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') AND substr(s.issue_date,1,7) <= substr(i.issue_date,1,7)) "
      "THEN 'VALIDATED' ELSE i.status END, COALESCE(i.currency,'RON') as currency, i.exchange_rate, "
      "COALESCE(i.invoice_kind,'standard') as invoice_kind FROM invoices i WHERE i.company_id = ?1 AND "
      "i.status != 'DRAFT' AND i.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') AND i.issue_date >= ?2 AND i.issue_date <= ?3 AND i.aviz_id IS NULL");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<SalesInvoiceRow> out;
  // A month's invoices name few partners: each code is asked of the partners once.
  std::map<std::string, std::optional<std::string>, std::less<>> codes;
  while (st.step()) {
    SalesInvoiceRow r;
    auto& v = r.values;
    v.id = db::text_or_empty(st, 0);
    v.full_number = db::text_or_empty(st, 1);
    v.issue_date = db::text_or_empty(st, 2);
    v.contact_id = db::text_or_empty(st, 3);
    v.storno_of_invoice_id = text_or_none(st, 4);
    v.status = db::text_or_empty(st, 5);
    r.currency = text_or_none(st, 6).value_or("RON");
    r.exchange_rate = db::real_or_none(st, 7);
    v.invoice_kind = text_or_none(st, 8).value_or("standard");
    // A partner without a code is kept in the map as an empty optional, so that answer is not
    // asked for again either.
    auto code = codes.find(v.contact_id);
    if (code == codes.end()) code = codes.emplace(v.contact_id, contacts::partner_cui(read, v.contact_id)).first;
    v.contact_cui = code->second;
    out.push_back(std::move(r));
  }
  return out;
}

// A rate that is neither text nor readable as a number becomes "19", and a missing category "S".
// There is no ORDER BY, so callers cannot rely on the order of the lines.
std::vector<ledger::SalesLineValues> sales_lines(db::Connection& read, std::string_view invoice_id) {
  auto st = read.cached(
      "SELECT vat_category, vat_rate, COALESCE(revenue_kind,'goods') AS revenue_kind, subtotal_amount, vat_amount "
      "FROM invoice_line_items WHERE invoice_id = ?1");
  st.bind(1, invoice_id);
  std::vector<ledger::SalesLineValues> out;
  while (st.step()) {
    ledger::SalesLineValues l;
    l.vat_category = text_or_none(st, 0).value_or("S");
    // A rate stored as a number is read back as the number it is.
    if (st.column_type(1) == SQLITE_TEXT)
      l.vat_rate = st.get_text(1);
    else if (auto r = db::real_or_none(st, 1))
      l.vat_rate = Decimal::from_double(*r).to_string();
    else
      l.vat_rate = "19";
    l.revenue_kind = text_or_none(st, 2).value_or("goods");
    l.subtotal = ledger::stored_amount(text_or_none(st, 3));
    l.vat = ledger::stored_amount(text_or_none(st, 4));
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace tavorin::invoices::sales_journal_store
