/*
 * Reads ledger lines joined to their journals and adds them up in C++, so that each stored amount
 * text passes through the ledger's own reader instead of SQL arithmetic. Date limits are compared
 * as text inside the queries, which matches calendar order for year-first dates. The functions
 * share no state: each binds a cached statement on the caller's connection and reads it to the
 * end.
 */
#include <map>
#include <set>

#include "db/row.h"
#include "ledger/fx_vat.h"
#include "ledger/treasury_reads.h"

namespace tavorin::ledger {

Decimal account_balance_through(db::Connection& conn, std::string_view company_id, std::string_view account,
                                std::string_view through) {
  auto st = conn.cached(
      "SELECT e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = ?1 "
      "AND e.account_code = ?2 AND j.transaction_date <= ?3");
  st.bind(1, company_id).bind(2, account).bind(3, through);
  Decimal sum;
  while (st.step()) sum += read_gl_amount(db::text_or_empty(st, 0)) - read_gl_amount(db::text_or_empty(st, 1));
  return sum;
}

// The strict "after" complements the inclusive limit of account_balance_through: a balance through
// 2024-03-31 plus the movements after 2024-03-31 counts each line once. A day without lines has no
// key, while a day whose debits and credits cancel stays with zero.
std::map<std::string, Decimal> account_movements_after(db::Connection& conn, std::string_view company_id,
                                                       std::string_view account, std::string_view after) {
  auto st = conn.cached(
      "SELECT j.transaction_date, e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
      "j.company_id = ?1 AND e.account_code = ?2 AND j.transaction_date > ?3");
  st.bind(1, company_id).bind(2, account).bind(3, after);
  std::map<std::string, Decimal> out;
  while (st.step())
    out[db::text_or_empty(st, 0)] += read_gl_amount(db::text_or_empty(st, 1)) - read_gl_amount(db::text_or_empty(st, 2));
  return out;
}

std::set<std::string> booked_source_ids(db::Connection& conn, std::string_view company_id,
                                        std::string_view source_type) {
  auto st = conn.cached("SELECT source_id FROM gl_journal WHERE company_id = ?1 AND source_type = ?2");
  st.bind(1, company_id).bind(2, source_type);
  std::set<std::string> out;
  while (st.step()) out.insert(db::text_or_empty(st, 0));
  return out;
}

TreasuryFxBalances treasury_fx_balances(db::Connection& conn, std::string_view company_id, std::string_view through,
                                        std::string_view skip_source_type, std::string_view skip_source_id) {
  // The foreign-currency treasury accounts hold few lines among the history's:
  // found through the account index first (CROSS JOIN keeps that order).
  auto st = conn.cached(
      "SELECT e.account_code, UPPER(TRIM(COALESCE(e.currency_code,''))), e.debit, e.credit, "
      "COALESCE(e.amount_fx_foreign,''), j.journal_id, j.transaction_id FROM gl_entry e "
      "INDEXED BY idx_gl_entry_account CROSS JOIN gl_journal j ON "
      "j.id = e.journal_pk WHERE j.company_id = ?1 AND e.account_code IN ('5124','5314') AND "
      "j.transaction_date <= ?2 AND NOT (j.source_type = ?3 AND j.source_id = ?4) ORDER BY j.transaction_date, "
      "j.id, e.record_id");
  st.bind(1, company_id).bind(2, through).bind(3, skip_source_type).bind(4, skip_source_id);
  // The map's key order is what gives the rows their order by account, then currency; the query
  // itself sorts by date.
  std::map<std::pair<std::string, std::string>, TreasuryFxBalance> by_key;
  TreasuryFxBalances out;
  std::set<std::string> named;
  while (st.step()) {
    const std::string account = db::text_or_empty(st, 0);
    const std::string currency = db::text_or_empty(st, 1);
    const std::string debit = db::text_or_empty(st, 2);
    const std::string credit = db::text_or_empty(st, 3);
    if (currency.empty() || is_ron_currency(currency)) {
      const std::string ref = document_text(db::text_or_empty(st, 5), db::text_or_empty(st, 6));
      // Only the first insertion of a reference succeeds, so a journal with several such lines is
      // named once, at its first place in the query's date order.
      if (named.insert(ref).second) out.without_currency.push_back(ref);
      continue;
    }
    auto& b = by_key[{account, currency}];
    b.account_code = account;
    b.currency = currency;
    b.lei.add(debit);
    b.lei.subtract_text(credit);
    const Decimal d = read_gl_amount(debit);
    const Decimal c = read_gl_amount(credit);
    // The stored sign of the foreign amount is dropped and the lei side decides it. With a foreign
    // amount of 100, a debit of 500 adds 100, a credit of 500 subtracts 100, and a debit of -500
    // also subtracts 100. A line with zero on both sides changes no foreign balance.
    const Decimal f = read_gl_amount(db::text_or_empty(st, 4)).abs();
    if (!d.is_zero())
      b.foreign.add(d.is_negative() ? -f : f);
    else if (!c.is_zero())
      b.foreign.add(c.is_negative() ? f : -f);
  }
  for (auto& [k, v] : by_key) out.rows.push_back(std::move(v));
  return out;
}

}  // namespace tavorin::ledger
