/*
 * Loads the settlements of a company for journal building, one query per side and one shared row
 * reader. No period or status is filtered here and no order is promised; the caller narrows the
 * rows by their invoices.
 */
#include "advances/settlement_journal_store.h"

#include "db/row.h"
#include "ledger/journal_sources.h"

namespace tavorin::advances::settlement_journal_store {

using db::text_or_none;

namespace {

// A NULL column reaches stored_amount as an absent value, not as an empty text.
support::Decimal amount(const db::Statement& st, int col) { return ledger::stored_amount(text_or_none(st, col)); }

// The columns both kinds of settlement share: id, advance, final invoice, base, VAT, rate.
template <class Row>
std::vector<Row> own_columns(db::Statement& st, std::string Row::*advance_id, std::string Row::*final_id) {
  // The member pointers let one loop fill two row types whose id fields have different names. Both
  // SELECTs must keep the same six columns in order; the remaining fields keep their defaults
  // until the invoices are read.
  std::vector<Row> out;
  while (st.step()) {
    Row r;
    auto& v = r.values;
    v.settlement_id = db::text_or_empty(st, 0);
    r.*advance_id = db::text_or_empty(st, 1);
    r.*final_id = db::text_or_empty(st, 2);
    v.base = amount(st, 3);
    v.vat = amount(st, 4);
    v.vat_rate = amount(st, 5);
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

std::vector<AdvanceSettlementRow> select_advance_settlements(db::Connection& read, std::string_view company_id) {
  auto st = read.cached(
      "SELECT s.id AS settlement_id, s.advance_invoice_id, s.final_invoice_id, s.advance_base, s.advance_vat, "
      "s.advance_vat_rate FROM advance_invoice_settlements s WHERE s.company_id = ?1");
  st.bind(1, company_id);
  return own_columns(st, &AdvanceSettlementRow::advance_invoice_id, &AdvanceSettlementRow::final_invoice_id);
}

std::vector<ReceivedSettlementRow> select_received_settlements(db::Connection& read, std::string_view company_id) {
  auto st = read.cached(
      "SELECT s.id AS settlement_id, s.advance_received_id, s.final_received_id, s.advance_base, s.advance_vat, "
      "s.advance_vat_rate FROM advance_received_settlements s WHERE s.company_id = ?1");
  st.bind(1, company_id);
  return own_columns(st, &ReceivedSettlementRow::advance_received_id, &ReceivedSettlementRow::final_received_id);
}

}  // namespace tavorin::advances::settlement_journal_store
