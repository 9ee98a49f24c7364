#include "payments/payment_journal_store.h"

#include "db/row.h"
#include "ledger/journal_sources.h"

namespace tavorin::payments::payment_journal_store {

using db::real_or_none;
using db::text_or_none;
using support::Decimal;

namespace {

Decimal amount(const db::Statement& st, int col) { return ledger::stored_amount(text_or_none(st, col)); }

Decimal sum_amounts(db::Statement& st) {
  Decimal s;
  while (st.step()) s += amount(st, 0);
  return s;
}

}  // namespace

std::vector<PaymentRow> select_payments(db::Connection& read, std::string_view company_id, std::string_view from,
                                        std::string_view to) {
  auto st = read.cached(
      "SELECT p.id, p.invoice_id, p.paid_at, p.amount, p.method, p.exchange_rate AS pay_rate, "
      "COALESCE(i.currency,'RON') AS inv_currency, i.contact_id, c.cui as contact_cui, i.exchange_rate, "
      "i.total_amount as inv_total, i.issue_date as inv_issue_date, "
      "CASE WHEN i.status = 'STORNED' AND NOT EXISTS (SELECT 1 FROM invoices s WHERE s.storno_of_invoice_id = "
      "i.id AND s.status IN ('VALIDATED','STORNED') AND substr(s.issue_date,1,7) <= substr(i.issue_date,1,7)) "
      "THEN 'VALIDATED' ELSE i.status END as inv_status, "
      "i.storno_of_invoice_id as inv_storno_ref, COALESCE(i.invoice_kind,'standard') AS inv_kind, "
      "COALESCE(NULLIF(i.full_number,''), i.id) FROM payments p JOIN invoices i ON i.id = p.invoice_id "
      "LEFT JOIN contacts c ON c.id = i.contact_id WHERE p.company_id = ?1 AND substr(p.paid_at,1,10) >= ?2 AND "
      "substr(p.paid_at,1,10) <= ?3 AND i.status NOT IN ('DRAFT','REJECTED')");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<PaymentRow> out;
  while (st.step()) {
    PaymentRow r;
    auto& v = r.values;
    v.id = db::text_or_empty(st, 0);
    v.invoice_id = db::text_or_empty(st, 1);
    v.paid_at = db::text_or_empty(st, 2);
    v.amount = amount(st, 3);
    v.method = text_or_none(st, 4).value_or("transfer");
    r.pay_rate = real_or_none(st, 5);
    v.currency = text_or_none(st, 6).value_or("RON");
    v.partner_fallback = db::text_or_empty(st, 7);
    v.partner_cui = text_or_none(st, 8);
    r.exchange_rate = real_or_none(st, 9);
    r.inv_total = amount(st, 10);
    r.inv_issue_date = db::text_or_empty(st, 11);
    r.inv_status = db::text_or_empty(st, 12);
    r.inv_storno_ref = text_or_none(st, 13);
    r.inv_kind = text_or_none(st, 14).value_or("standard");
    r.inv_ref = db::text_or_empty(st, 15);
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
    v.id = db::text_or_empty(st, 0);
    v.invoice_id = db::text_or_empty(st, 1);
    v.paid_at = db::text_or_empty(st, 2);
    v.amount = amount(st, 3);
    v.method = text_or_none(st, 4).value_or("transfer");
    r.pay_rate = real_or_none(st, 5);
    v.partner_cui = db::text_or_empty(st, 6);
    v.partner_fallback = v.invoice_id;
    r.inv_issue_date = db::text_or_empty(st, 7);
    r.exchange_rate = real_or_none(st, 8);
    r.inv_total = amount(st, 9);
    r.is_advance = db::int_or_zero(st, 10) != 0;
    v.currency = text_or_none(st, 11).value_or("RON");
    r.inv_ref = db::text_or_empty(st, 12);
    out.push_back(std::move(r));
  }
  return out;
}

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

}  // namespace tavorin::payments::payment_journal_store
