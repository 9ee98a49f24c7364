#include "ledger/gl_generation_store.h"

#include "db/row.h"
#include "ledger/cash_vat_store.h"

namespace tavorin::ledger::glstore {

namespace {

// Lenient column reads: another storage class than the expected one is the default.
constexpr auto opt_text = db::text_or_none;
constexpr auto opt_real = db::real_or_none;
constexpr auto amount = cash_vat_store::amount_column;
std::string text_or(const db::Statement& st, int col, std::string_view fallback = "") {
  auto t = opt_text(st, col);
  return t ? std::move(*t) : std::string(fallback);
}
std::int64_t int_or(const db::Statement& st, int col, std::int64_t fallback = 0) {
  return st.column_type(col) == SQLITE_INTEGER ? st.get_int(col) : fallback;
}

}  // namespace

CashVatSettings load_cash_vat_settings(db::Connection& read, std::string_view company_id) {
  auto st = read.cached("SELECT cash_vat, cash_vat_start, cash_vat_end FROM companies WHERE id = ?1 LIMIT 1");
  st.bind(1, company_id);
  CashVatSettings s;
  if (!st.step()) return s;
  s.cash_vat = int_or(st, 0) != 0;
  s.cash_vat_start = opt_text(st, 1);
  s.cash_vat_end = opt_text(st, 2);
  return s;
}

std::set<std::string> load_cash_vat_partners(db::Connection& read, std::string_view company_id) {
  auto st = read.cached(
      "SELECT REPLACE(UPPER(TRIM(cui)),'RO','') AS ncui FROM contacts WHERE company_id = ?1 AND cash_vat = 1 "
      "AND cui IS NOT NULL");
  st.bind(1, company_id);
  std::set<std::string> out;
  while (st.step())
    if (auto t = opt_text(st, 0); t && !t->empty()) out.insert(std::move(*t));
  return out;
}

std::vector<SalesInvoiceRow> select_sales_invoices(db::Connection& read, std::string_view company_id,
                                                   std::string_view from, std::string_view to) {
  auto st = read.cached(
      "SELECT i.id, i.full_number, i.issue_date, i.contact_id, i.storno_of_invoice_id, i.status, c.cui as "
      "contact_cui, COALESCE(i.currency,'RON') as currency, i.exchange_rate, "
      "COALESCE(i.invoice_kind,'standard') as invoice_kind FROM invoices i LEFT JOIN contacts c ON c.id = "
      "i.contact_id WHERE i.company_id = ?1 AND i.status IN ('VALIDATED','STORNED') AND i.issue_date >= ?2 AND "
      "i.issue_date <= ?3 AND i.aviz_id IS NULL");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<SalesInvoiceRow> out;
  while (st.step()) {
    SalesInvoiceRow r;
    auto& v = r.values;
    v.id = text_or(st, 0);
    v.full_number = text_or(st, 1);
    v.issue_date = text_or(st, 2);
    v.contact_id = text_or(st, 3);
    v.storno_of_invoice_id = opt_text(st, 4);
    v.status = text_or(st, 5);
    v.contact_cui = opt_text(st, 6);
    r.currency = text_or(st, 7, "RON");
    r.exchange_rate = opt_real(st, 8);
    v.invoice_kind = text_or(st, 9, "standard");
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<SalesLineValues> sales_lines(db::Connection& read, std::string_view invoice_id) {
  auto st = read.cached(
      "SELECT vat_category, vat_rate, COALESCE(revenue_kind,'goods') AS revenue_kind, subtotal_amount, vat_amount "
      "FROM invoice_line_items WHERE invoice_id = ?1");
  st.bind(1, invoice_id);
  std::vector<SalesLineValues> out;
  while (st.step()) {
    SalesLineValues l;
    l.vat_category = text_or(st, 0, "S");
    // A rate stored as a number is read back as the number it is.
    if (st.column_type(1) == SQLITE_TEXT)
      l.vat_rate = st.get_text(1);
    else if (auto r = opt_real(st, 1))
      l.vat_rate = Decimal::from_double(*r).to_string();
    else
      l.vat_rate = "19";
    l.revenue_kind = text_or(st, 2, "goods");
    l.subtotal = amount(st, 3);
    l.vat = amount(st, 4);
    out.push_back(std::move(l));
  }
  return out;
}

std::vector<AdvanceSettlementRow> select_advance_settlements(db::Connection& read, std::string_view company_id,
                                                             std::string_view from, std::string_view to) {
  auto st = read.cached(
      "SELECT s.id AS settlement_id, s.advance_invoice_id, s.advance_base, s.advance_vat, s.advance_vat_rate, "
      "i.issue_date AS final_date, i.contact_id, c.cui AS contact_cui, COALESCE(a.currency,'RON'), a.exchange_rate, "
      "COALESCE(NULLIF(a.full_number,''), s.advance_invoice_id), COALESCE(i.currency,'RON'), i.exchange_rate "
      "FROM advance_invoice_settlements s JOIN invoices i ON i.id = s.final_invoice_id "
      "LEFT JOIN contacts c ON c.id = i.contact_id LEFT JOIN invoices a ON a.id = s.advance_invoice_id "
      "WHERE s.company_id = ?1 AND i.issue_date >= ?2 AND i.issue_date <= ?3 AND i.status IN ('VALIDATED','STORNED')");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<AdvanceSettlementRow> out;
  while (st.step()) {
    AdvanceSettlementRow r;
    auto& v = r.values;
    v.settlement_id = text_or(st, 0);
    r.advance_invoice_id = text_or(st, 1);
    v.base = amount(st, 2);
    v.vat = amount(st, 3);
    v.vat_rate = amount(st, 4);
    v.final_date = text_or(st, 5);
    v.contact_id = text_or(st, 6);
    v.contact_cui = opt_text(st, 7);
    r.advance_currency = text_or(st, 8, "RON");
    r.advance_rate = opt_real(st, 9);
    r.advance_ref = text_or(st, 10);
    r.final_currency = text_or(st, 11, "RON");
    r.final_rate = opt_real(st, 12);
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<ReceivedInvoiceRow> select_received_invoices(db::Connection& read, std::string_view company_id,
                                                         std::string_view from, std::string_view to) {
  auto st = read.cached(
      "SELECT ri.id, ri.issuer_cui, ri.issuer_name, ri.issue_date, COALESCE(ri.series,'') as series, "
      "COALESCE(ri.number,'') as number, COALESCE(ri.currency,'RON') as currency, ri.exchange_rate, "
      "COALESCE(ri.is_advance,0) as is_advance FROM received_invoices ri WHERE ri.company_id = ?1 AND "
      "ri.issue_date >= ?2 AND ri.issue_date <= ?3 AND ri.status != 'REJECTED' AND ri.net_amount IS NOT NULL");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<ReceivedInvoiceRow> out;
  while (st.step()) {
    ReceivedInvoiceRow r;
    auto& v = r.values;
    v.id = text_or(st, 0);
    v.issuer_cui = text_or(st, 1);
    v.issue_date = text_or(st, 3);
    const std::string ref = text_or(st, 4) + text_or(st, 5);
    v.doc_ref = ref.empty() ? v.id : ref;
    r.currency = text_or(st, 6, "RON");
    r.exchange_rate = opt_real(st, 7);
    v.is_advance = int_or(st, 8) != 0;
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> unrecorded_received_refs(db::Connection& read, std::string_view company_id,
                                                  std::string_view from, std::string_view to) {
  auto st = read.cached(
      "SELECT COALESCE(NULLIF(COALESCE(series,'') || COALESCE(number,''), ''), id) AS doc_ref FROM "
      "received_invoices WHERE company_id=?1 AND issue_date>=?2 AND issue_date<=?3 AND status != 'REJECTED' AND "
      "net_amount IS NULL ORDER BY issue_date");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<std::string> out;
  while (st.step())
    if (auto t = opt_text(st, 0)) out.push_back(std::move(*t));
  return out;
}

std::vector<PurchaseLineValues> purchase_lines(db::Connection& read, std::string_view received_invoice_id) {
  auto st = read.cached(
      "SELECT vat_category, vat_rate, base_amount, vat_amount FROM received_invoice_vat_lines WHERE "
      "received_invoice_id = ?1");
  st.bind(1, received_invoice_id);
  std::vector<PurchaseLineValues> out;
  while (st.step()) {
    PurchaseLineValues l;
    l.category = text_or(st, 0, "S");
    l.rate = amount(st, 1);
    l.base = amount(st, 2);
    l.vat = amount(st, 3);
    out.push_back(std::move(l));
  }
  return out;
}

std::vector<ReceivedSettlementRow> select_received_settlements(db::Connection& read, std::string_view company_id,
                                                               std::string_view from, std::string_view to) {
  auto st = read.cached(
      "SELECT s.id AS settlement_id, s.advance_received_id, s.advance_base, s.advance_vat, s.advance_vat_rate, "
      "ri.issue_date AS final_date, ri.issuer_cui, EXISTS( SELECT 1 FROM received_invoice_vat_lines vl WHERE "
      "vl.received_invoice_id = s.advance_received_id AND vl.vat_category IN ('AE','K') ) AS adv_is_reverse_charge, "
      "COALESCE(a.currency,'RON'), a.exchange_rate, "
      "COALESCE(NULLIF(COALESCE(a.series,'') || COALESCE(a.number,''), ''), s.advance_received_id), "
      "COALESCE(ri.currency,'RON'), ri.exchange_rate "
      "FROM advance_received_settlements s JOIN received_invoices ri ON ri.id = s.final_received_id "
      "LEFT JOIN received_invoices a ON a.id = s.advance_received_id "
      "WHERE s.company_id = ?1 AND ri.issue_date >= ?2 AND ri.issue_date <= ?3 AND ri.status != 'REJECTED'");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<ReceivedSettlementRow> out;
  while (st.step()) {
    ReceivedSettlementRow r;
    auto& v = r.values;
    v.settlement_id = text_or(st, 0);
    r.advance_received_id = text_or(st, 1);
    v.base = amount(st, 2);
    v.vat = amount(st, 3);
    v.vat_rate = amount(st, 4);
    v.final_date = text_or(st, 5);
    v.issuer_cui = text_or(st, 6);
    r.advance_is_reverse_charge = int_or(st, 7) != 0;
    r.advance_currency = text_or(st, 8, "RON");
    r.advance_rate = opt_real(st, 9);
    r.advance_ref = text_or(st, 10);
    r.final_currency = text_or(st, 11, "RON");
    r.final_rate = opt_real(st, 12);
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<PaymentRow> select_payments(db::Connection& read, std::string_view company_id, std::string_view from,
                                        std::string_view to) {
  auto st = read.cached(
      "SELECT p.id, p.invoice_id, p.paid_at, p.amount, p.method, p.exchange_rate AS pay_rate, "
      "COALESCE(i.currency,'RON') AS inv_currency, i.contact_id, c.cui as contact_cui, i.exchange_rate, "
      "i.total_amount as inv_total, i.issue_date as inv_issue_date, i.status as inv_status, "
      "i.storno_of_invoice_id as inv_storno_ref, COALESCE(i.invoice_kind,'standard') AS inv_kind, "
      "COALESCE(NULLIF(i.full_number,''), i.id) FROM payments p JOIN invoices i ON i.id = p.invoice_id "
      "LEFT JOIN contacts c ON c.id = i.contact_id WHERE p.company_id = ?1 AND substr(p.paid_at,1,10) >= ?2 AND "
      "substr(p.paid_at,1,10) <= ?3 AND i.status NOT IN ('DRAFT','REJECTED')");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<PaymentRow> out;
  while (st.step()) {
    PaymentRow r;
    auto& v = r.values;
    v.id = text_or(st, 0);
    v.invoice_id = text_or(st, 1);
    v.paid_at = text_or(st, 2);
    v.amount = amount(st, 3);
    v.method = text_or(st, 4, "transfer");
    r.pay_rate = opt_real(st, 5);
    v.currency = text_or(st, 6, "RON");
    v.partner_fallback = text_or(st, 7);
    v.partner_cui = opt_text(st, 8);
    r.exchange_rate = opt_real(st, 9);
    r.inv_total = amount(st, 10);
    r.inv_issue_date = text_or(st, 11);
    r.inv_status = text_or(st, 12);
    r.inv_storno_ref = opt_text(st, 13);
    r.inv_kind = text_or(st, 14, "standard");
    r.inv_ref = text_or(st, 15);
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<PaymentRow> select_received_payments(db::Connection& read, std::string_view company_id,
                                                 std::string_view from, std::string_view to) {
  auto st = read.cached(
      "SELECT rp.id, rp.received_invoice_id, rp.paid_at, rp.amount, rp.method, rp.exchange_rate AS pay_rate, "
      "ri.issuer_cui, ri.issue_date AS inv_issue_date, ri.exchange_rate, ri.total_amount as inv_total, "
      "COALESCE(ri.is_advance,0) AS is_advance, COALESCE(ri.currency,'RON') AS inv_currency, "
      "COALESCE(NULLIF(COALESCE(ri.series,'') || COALESCE(ri.number,''), ''), ri.id) "
      "FROM received_invoice_payments rp JOIN received_invoices ri ON ri.id = rp.received_invoice_id "
      "WHERE rp.company_id = ?1 AND substr(rp.paid_at,1,10) >= ?2 AND substr(rp.paid_at,1,10) <= ?3 "
      "AND ri.status != 'REJECTED'");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<PaymentRow> out;
  while (st.step()) {
    PaymentRow r;
    auto& v = r.values;
    v.id = text_or(st, 0);
    v.invoice_id = text_or(st, 1);
    v.paid_at = text_or(st, 2);
    v.amount = amount(st, 3);
    v.method = text_or(st, 4, "transfer");
    r.pay_rate = opt_real(st, 5);
    v.partner_cui = text_or(st, 6);
    v.partner_fallback = v.invoice_id;
    r.inv_issue_date = text_or(st, 7);
    r.exchange_rate = opt_real(st, 8);
    r.inv_total = amount(st, 9);
    r.is_advance = int_or(st, 10) != 0;
    v.currency = text_or(st, 11, "RON");
    r.inv_ref = text_or(st, 12);
    out.push_back(std::move(r));
  }
  return out;
}

namespace {

Decimal sum_amounts(db::Statement& st) {
  Decimal s;
  while (st.step()) s += amount(st, 0);
  return s;
}

}  // namespace

Decimal prior_payments(db::Connection& read, std::string_view invoice_id, std::string_view paid_at,
                       std::string_view payment_id) {
  auto st = read.cached(
      "SELECT pp.amount FROM payments pp WHERE pp.invoice_id = ?1 AND (pp.paid_at < ?2 OR (pp.paid_at = ?2 AND "
      "pp.id < ?3))");
  st.bind(1, invoice_id).bind(2, paid_at).bind(3, payment_id);
  return sum_amounts(st);
}

Decimal prior_received_payments(db::Connection& read, std::string_view received_invoice_id,
                                std::string_view paid_at, std::string_view payment_id) {
  auto st = read.cached(
      "SELECT pp.amount FROM received_invoice_payments pp WHERE pp.received_invoice_id = ?1 AND (pp.paid_at < ?2 "
      "OR (pp.paid_at = ?2 AND pp.id < ?3))");
  st.bind(1, received_invoice_id).bind(2, paid_at).bind(3, payment_id);
  return sum_amounts(st);
}

std::vector<std::string> posted_fiscal_receipts(db::Connection& read, std::string_view company_id,
                                                std::string_view from, std::string_view to) {
  auto st = read.cached(
      "SELECT id FROM fiscal_receipts WHERE company_id = ?1 AND status = 'POSTED' AND report_date >= ?2 AND "
      "report_date <= ?3");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<std::string> out;
  while (st.step()) out.push_back(text_or(st, 0));
  return out;
}

std::set<std::string> locked_months(db::Connection& tx, std::string_view company_id) {
  auto st = tx.cached("SELECT period FROM period_locks WHERE company_id = ?1");
  st.bind(1, company_id);
  std::set<std::string> out;
  while (st.step()) out.insert(text_or(st, 0));
  return out;
}

std::optional<std::string> delete_journal(db::Connection& tx, std::string_view company_id,
                                          std::string_view source_type, std::string_view source_id) {
  db::require_transaction(tx, "delete_journal");
  auto st = tx.cached(
      "DELETE FROM gl_journal WHERE company_id=?1 AND source_type=?2 AND source_id=?3 RETURNING transaction_date");
  st.bind(1, company_id).bind(2, source_type).bind(3, source_id);
  std::optional<std::string> date;
  while (st.step()) date = text_or(st, 0);
  return date;
}

std::vector<std::string> journals_in_range(db::Connection& tx, std::string_view company_id,
                                           std::string_view source_type, std::string_view from, std::string_view to) {
  auto st = tx.cached(
      "SELECT source_id FROM gl_journal WHERE company_id = ?1 AND source_type = ?2 AND "
      "substr(transaction_date,1,10) >= ?3 AND substr(transaction_date,1,10) <= ?4");
  st.bind(1, company_id).bind(2, source_type).bind(3, from).bind(4, to);
  std::vector<std::string> out;
  while (st.step()) out.push_back(text_or(st, 0));
  return out;
}

}  // namespace tavorin::ledger::glstore
