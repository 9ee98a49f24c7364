/*
 * Keeps the two revaluation registers and the rate confirmed on an invoice draft in SQLite, and
 * reads them back. A run swaps a company's whole month in both registers at once; the later months
 * and the stored rates are then read across both tables together, and the lists read one table
 * each through a shared row-to-JSON helper. Amounts and rates are bound as text, so no decimal
 * passes through a double on its way in. The writers demand an open transaction and neither begin
 * nor commit one, so the caller decides what stands or falls with them.
 */
#include "fx/fx_store.h"

#include "db/row.h"
#include "support/ids.h"

namespace tavorin::fx::store {

namespace {

// Amounts in lei and open or held foreign amounts are written with at least two
// decimals ("0.00", "1234.50"); rates keep the decimals they came with.
std::string lei_text(const Decimal& v) { return v.scale() >= 2 ? v.to_string() : v.to_fixed(2); }

}  // namespace

// A second confirmation for the same draft overwrites currency, day, rate and time together, so a
// new rate can't end up beside the old currency or day.
void keep_invoice_rate_confirmation(db::Connection& conn, std::string_view invoice_id, const RateConfirmation& c,
                                    std::int64_t at) {
  db::require_transaction(conn, "keep_invoice_rate_confirmation");
  conn.cached(
          "INSERT INTO invoice_rate_confirmations (invoice_id, currency, rate_day, rate, confirmed_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(invoice_id) DO UPDATE SET currency = excluded.currency, "
          "rate_day = excluded.rate_day, rate = excluded.rate, confirmed_at = excluded.confirmed_at")
      .bind(1, invoice_id)
      .bind(2, c.currency)
      .bind(3, c.day)
      .bind(4, c.rate)
      .bind(5, at)
      .run();
}

// Hands back the currency and day along with the rate and compares nothing: whether the
// confirmation still fits the draft is for the caller to decide.
std::optional<RateConfirmation> invoice_rate_confirmation(db::Connection& conn, std::string_view invoice_id) {
  auto st = conn.cached("SELECT currency, rate_day, rate FROM invoice_rate_confirmations WHERE invoice_id = ?1");
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  return RateConfirmation{st.get_text(0), st.get_text(1), st.get_text(2)};
}

void replace_registers(db::Connection& conn, std::string_view company_id, std::string_view period,
                       const std::vector<FxInvoiceRevaluation>& invoices,
                       const std::vector<FxTreasuryRevaluation>& treasury) {
  db::require_transaction(conn, "replace_registers");
  // The whole month goes first, not just the items about to be written: an invoice revalued by an
  // earlier run but absent from this one would otherwise keep its row. Empty vectors therefore
  // clear the month.
  conn.cached("DELETE FROM fx_revaluation WHERE company_id = ?1 AND period = ?2")
      .bind(1, company_id)
      .bind(2, period)
      .run();
  for (const auto& r : invoices) {
    auto st = conn.cached(
        "INSERT INTO fx_revaluation (id, company_id, period, invoice_id, invoice_kind, currency, "
        "foreign_outstanding, month_end_rate, prior_rate, revalued_lei, prior_lei, diff_lei) VALUES "
        "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)");
    // Each run gives its rows new ids, so a register id doesn't outlive a rerun of the month.
    // lei_text only pads and never rounds: 12.5 is stored as "12.50", 12.345 stays "12.345".
    st.bind(1, new_id())
        .bind(2, company_id)
        .bind(3, period)
        .bind(4, r.invoice_id)
        .bind(5, r.invoice_kind)
        .bind(6, r.currency)
        .bind(7, lei_text(r.foreign_outstanding))
        .bind(8, r.month_end_rate.to_string())
        .bind(9, r.prior_rate.to_string())
        .bind(10, lei_text(r.revalued_lei))
        .bind(11, lei_text(r.prior_lei))
        .bind(12, lei_text(r.diff_lei));
    st.run();
  }
  conn.cached("DELETE FROM fx_treasury_revaluation WHERE company_id = ?1 AND period = ?2")
      .bind(1, company_id)
      .bind(2, period)
      .run();
  for (const auto& r : treasury) {
    // The column order differs from the invoice insert: here prior_lei is ?10 and revalued_lei
    // ?11, there it is the reverse. The binds go by position, so swapping the two would raise no
    // error.
    auto st = conn.cached(
        "INSERT INTO fx_treasury_revaluation (id, company_id, period, treasury_kind, account_ref, gl_account, "
        "currency, foreign_balance, month_end_rate, prior_lei, revalued_lei, diff_lei) VALUES "
        "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)");
    st.bind(1, new_id())
        .bind(2, company_id)
        .bind(3, period)
        .bind(4, r.treasury_kind)
        .bind(5, r.account_ref)
        .bind(6, r.gl_account)
        .bind(7, r.currency)
        .bind(8, lei_text(r.foreign_balance))
        .bind(9, r.month_end_rate.to_string())
        .bind(10, lei_text(r.prior_lei))
        .bind(11, lei_text(r.revalued_lei))
        .bind(12, lei_text(r.diff_lei));
    st.run();
  }
}

std::vector<std::string> later_revalued_periods(db::Connection& conn, std::string_view company_id,
                                                std::string_view period) {
  // Months compare as text, which follows the calendar only in the padded form: "2024-10" sorts
  // after "2024-09" but before "2024-9". UNION lists a month found in both registers once.
  auto st = conn.cached(
      "SELECT period FROM fx_revaluation WHERE company_id = ?1 AND period > ?2 UNION SELECT period FROM "
      "fx_treasury_revaluation WHERE company_id = ?1 AND period > ?2 ORDER BY 1");
  st.bind(1, company_id).bind(2, period);
  std::vector<std::string> out;
  while (st.step()) out.push_back(db::text_or_empty(st, 0));
  return out;
}

std::vector<std::pair<std::string, std::string>> stored_month_end_rates(db::Connection& conn, std::string_view currency,
                                                                        std::string_view from, std::string_view to) {
  // A month whose rows hold different rates gives one pair for each, so a period can repeat in the
  // result. With `from` after `to`, BETWEEN matches nothing and the list is empty.
  auto st = conn.cached(
      "SELECT period, month_end_rate FROM fx_revaluation WHERE UPPER(TRIM(currency)) = UPPER(TRIM(?1)) AND period "
      "BETWEEN ?2 AND ?3 UNION SELECT period, month_end_rate FROM fx_treasury_revaluation WHERE "
      "UPPER(TRIM(currency)) = UPPER(TRIM(?1)) AND period BETWEEN ?2 AND ?3 ORDER BY 1, 2");
  st.bind(1, currency).bind(2, from).bind(3, to);
  std::vector<std::pair<std::string, std::string>> out;
  while (st.step()) out.emplace_back(db::text_or_empty(st, 0), db::text_or_empty(st, 1));
  return out;
}

namespace {

// Keys pair with the selected columns by position, and the last one is read as an integer: with 13
// keys, columns 0 to 11 are text and column 12 a number. The list must not be empty; no rows give
// an empty array.
Json rows_json(db::Statement& st, const std::vector<const char*>& keys) {
  Json out = Json::array();
  const int last = static_cast<int>(keys.size()) - 1;
  while (st.step()) {
    Json row = Json::object();
    for (int i = 0; i < last; ++i) row[keys[i]] = db::text_or_empty(st, i);
    row[keys[last]] = db::int_or_zero(st, last);
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

Json invoice_rows_json(db::Connection& conn, std::string_view company_id, std::string_view period) {
  // A column added here needs its key at the same place below, and created_at must stay last.
  auto st = conn.cached(
      "SELECT id, company_id, period, invoice_id, invoice_kind, currency, foreign_outstanding, month_end_rate, "
      "prior_rate, revalued_lei, prior_lei, diff_lei, created_at FROM fx_revaluation WHERE company_id = ?1 AND "
      "period = ?2 ORDER BY invoice_kind, currency, invoice_id");
  st.bind(1, company_id).bind(2, period);
  return rows_json(st, {"id", "companyId", "period", "invoiceId", "invoiceKind", "currency", "foreignOutstanding",
                        "monthEndRate", "priorRate", "revaluedLei", "priorLei", "diffLei", "createdAt"});
}

Json treasury_rows_json(db::Connection& conn, std::string_view company_id, std::string_view period) {
  // Sorting by kind puts "BANK" rows before "CASH" ones.
  auto st = conn.cached(
      "SELECT id, company_id, period, treasury_kind, account_ref, gl_account, currency, foreign_balance, "
      "month_end_rate, prior_lei, revalued_lei, diff_lei, created_at FROM fx_treasury_revaluation WHERE "
      "company_id = ?1 AND period = ?2 ORDER BY treasury_kind, currency, account_ref");
  st.bind(1, company_id).bind(2, period);
  return rows_json(st, {"id", "companyId", "period", "treasuryKind", "accountRef", "glAccount", "currency",
                        "foreignBalance", "monthEndRate", "priorLei", "revaluedLei", "diffLei", "createdAt"});
}

}  // namespace tavorin::fx::store
