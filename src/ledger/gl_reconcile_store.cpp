#include "ledger/gl_reconcile_store.h"

namespace tavorin::ledger::gl_reconcile_store {

namespace {

std::string_view text_of(const db::Statement& st, int col) {
  if (st.column_type(col) != SQLITE_TEXT) return {};
  return *st.opt_text_view(col);
}

// Adds (or with `sign` −1 takes away) the VAT lines of the current row.
void add_vat(LedgerSums& s, std::string_view account, std::string_view debit, std::string_view credit, int sign) {
  AmountSum* d = nullptr;
  AmountSum* c = nullptr;
  if (account == "4427") {
    d = &s.vat_collected_debit;
    c = &s.vat_collected_credit;
  } else if (account == "4426") {
    d = &s.vat_deductible_debit;
    c = &s.vat_deductible_credit;
  } else {
    return;
  }
  if (sign > 0) {
    d->add(debit);
    c->add(credit);
  } else {
    d->subtract_text(debit);
    c->subtract_text(credit);
  }
}

}  // namespace

LedgerSums period_sums(db::Connection& conn, std::string_view company_id, std::string_view from,
                       std::string_view to) {
  LedgerSums s;
  // Every line of the period, read from the covering indexes of the journal
  // dates and of the lines' accounts and amounts (no table row is visited).
  auto all = conn.prepare(
      "SELECT e.account_code, e.debit, e.credit FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id "
      "WHERE j.company_id = ?1 AND j.transaction_date >= ?2 AND j.transaction_date <= ?3");
  all.bind(1, company_id).bind(2, from).bind(3, to);
  while (all.step()) {
    const auto debit = text_of(all, 1), credit = text_of(all, 2);
    s.debit.add(debit);
    s.credit.add(credit);
    add_vat(s, text_of(all, 0), debit, credit, 1);
  }
  // Then the VAT closings' own VAT lines are taken back out of the movements
  // (a few journals, found through the source index).
  auto closings = conn.prepare(
      "SELECT e.account_code, e.debit, e.credit FROM gl_journal j INDEXED BY idx_gl_journal_source "
      "JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 AND j.source_type = ?4 AND j.transaction_date >= ?2 AND "
      "j.transaction_date <= ?3 AND e.account_code IN ('4427','4426')");
  closings.bind(1, company_id).bind(2, from).bind(3, to).bind(4, kVatCloseSource);
  while (closings.step()) add_vat(s, text_of(closings, 0), text_of(closings, 1), text_of(closings, 2), -1);
  return s;
}

}  // namespace tavorin::ledger::gl_reconcile_store
