#include "advances/settlement_journal_store.h"

#include "db/row.h"
#include "ledger/journal_sources.h"

namespace tavorin::advances::settlement_journal_store {

using db::real_or_none;
using db::text_or_none;

namespace {
support::Decimal amount(const db::Statement& st, int col) { return ledger::stored_amount(text_or_none(st, col)); }
}  // namespace

std::vector<AdvanceSettlementRow> select_advance_settlements(db::Connection& read, std::string_view company_id,
                                                             std::string_view from, std::string_view to) {
  auto st = read.cached(
      "SELECT s.id AS settlement_id, s.advance_invoice_id, s.advance_base, s.advance_vat, s.advance_vat_rate, "
      "i.issue_date AS final_date, i.contact_id, c.cui AS contact_cui, COALESCE(a.currency,'RON'), a.exchange_rate, "
      "COALESCE(NULLIF(a.full_number,''), s.advance_invoice_id), COALESCE(i.currency,'RON'), i.exchange_rate, "
      "i.status, i.storno_of_invoice_id IS NOT NULL FROM advance_invoice_settlements s JOIN invoices i ON i.id = s.final_invoice_id "
      "LEFT JOIN contacts c ON c.id = i.contact_id LEFT JOIN invoices a ON a.id = s.advance_invoice_id "
      "WHERE s.company_id = ?1 AND i.issue_date >= ?2 AND i.issue_date <= ?3 AND i.status IN ('VALIDATED','STORNED')");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<AdvanceSettlementRow> out;
  while (st.step()) {
    AdvanceSettlementRow r;
    auto& v = r.values;
    v.settlement_id = db::text_or_empty(st, 0);
    r.advance_invoice_id = db::text_or_empty(st, 1);
    v.base = amount(st, 2);
    v.vat = amount(st, 3);
    v.vat_rate = amount(st, 4);
    v.final_date = db::text_or_empty(st, 5);
    v.contact_id = db::text_or_empty(st, 6);
    v.contact_cui = text_or_none(st, 7);
    r.advance_currency = text_or_none(st, 8).value_or("RON");
    r.advance_rate = real_or_none(st, 9);
    r.advance_ref = db::text_or_empty(st, 10);
    r.final_currency = text_or_none(st, 11).value_or("RON");
    r.final_rate = real_or_none(st, 12);
    r.final_status = db::text_or_empty(st, 13);
    r.final_is_credit_note = db::int_or_zero(st, 14) != 0;
    out.push_back(std::move(r));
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
      "COALESCE(ri.currency,'RON'), ri.exchange_rate, COALESCE(ri.is_advance,0) "
      "FROM advance_received_settlements s JOIN received_invoices ri ON ri.id = s.final_received_id "
      "LEFT JOIN received_invoices a ON a.id = s.advance_received_id "
      "WHERE s.company_id = ?1 AND ri.issue_date >= ?2 AND ri.issue_date <= ?3 AND ri.status != 'REJECTED'");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<ReceivedSettlementRow> out;
  while (st.step()) {
    ReceivedSettlementRow r;
    auto& v = r.values;
    v.settlement_id = db::text_or_empty(st, 0);
    r.advance_received_id = db::text_or_empty(st, 1);
    v.base = amount(st, 2);
    v.vat = amount(st, 3);
    v.vat_rate = amount(st, 4);
    v.final_date = db::text_or_empty(st, 5);
    v.issuer_cui = db::text_or_empty(st, 6);
    r.advance_is_reverse_charge = db::int_or_zero(st, 7) != 0;
    r.advance_currency = text_or_none(st, 8).value_or("RON");
    r.advance_rate = real_or_none(st, 9);
    r.advance_ref = db::text_or_empty(st, 10);
    r.final_currency = text_or_none(st, 11).value_or("RON");
    r.final_rate = real_or_none(st, 12);
    r.final_is_advance = db::int_or_zero(st, 13) != 0;
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace tavorin::advances::settlement_journal_store
