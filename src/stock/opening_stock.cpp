/*
 * Finds the day opening stock is dated and writes zero-cost first receipts in bulk. The write
 * makes two passes: the first checks and values every receipt in memory, the second inserts rows
 * and sets product caches. The checks on date, location, products and month lock all stand before
 * the first insert, so a refusal there leaves nothing half written. The two functions share no
 * state, and the day lookup needs no transaction.
 */
#include "stock/opening_stock.h"

#include "db/period_locks.h"
#include "error/app_error.h"
#include "ledger/books_start.h"
#include "ledger/posting.h"
#include "products/product_stock.h"
#include "stock/opening_stock_store.h"
#include "stock/stock_store.h"
#include "stock/stock_write.h"
#include "stock/valuation.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"

namespace tavorin::stock {

std::string opening_stock_first_day(db::Connection& c, std::string_view company_id) {
  std::optional<std::string> first;
  // Days that do not parse are skipped, so a malformed date cannot become the start of the books.
  // The rest compare as text, which for year-month-day matches calendar order.
  for (const auto& day : {ledger::earliest_journal_day(c, company_id), opening_store::earliest_stock_day(c, company_id)})
    if (day && dates::parse_date(*day) && (!first || *day < *first)) first = day;
  const std::string day = first ? *first : dates::local_today_text();
  // Keeps the year, month and both dashes: "2024-03-17" becomes "2024-03-" and then "2024-03-01".
  return day.substr(0, 8) + "01";
}

void write_opening_receipts(db::Connection& c, std::string_view company_id, std::string_view gestiune_id,
                            std::string_view entry_date, const std::optional<std::string>& doc_ref,
                            const std::optional<std::string>& notes, const std::vector<OpeningReceipt>& receipts) {
  db::require_transaction(c, "write_opening_receipts");
  if (receipts.empty()) return;
  const std::string date = checked_movement_date(entry_date);
  ensure_gestiune_of_company(c, company_id, gestiune_id);
  struct Planned {
    // Points into receipts, which the caller keeps alive for the whole call.
    const OpeningReceipt* in;
    ValuedStockRow figures;
  };
  std::vector<Planned> planned;
  planned.reserve(receipts.size());
  for (const auto& r : receipts) {
    if (r.qty.is_zero() || r.qty.is_negative()) throw AppError::validation("Cantitatea trebuie sa fie > 0.");
    const auto valuation = products::product_valuation(c, company_id, r.product_id);
    if (!valuation) throw AppError::not_found();
    // The figures below assume the new row is the product's only one, so a product belongs in
    // receipts once and must have no earlier rows.
    if (store::has_rows(c, company_id, r.product_id))
      throw AppError::other("Produsul are deja mișcări de stoc: stocul inițial nu se poate scrie separat.");
    LedgerMovement m;
    // The quantity passes through its stored text form, so the valuation works on exactly the
    // digits the row will hold.
    m.qty = support::parse_decimal_or_zero(qty_text(r.qty));
    m.unit_cost = Decimal{};
    planned.push_back({&r, value_movements({m}, method_of(valuation->method)).at(0)});
  }
  // The one month every receipt falls in.
  const std::string month = dates::month_of(date).value_or(date.substr(0, 7));
  // One check is enough, as all receipts share one date.
  if (db::period_lock_exists(c, company_id, month))
    throw AppError::validation(ledger::locked_period_text(c, company_id, month, kStockLockWhat));
  const std::int64_t at = now_unix();
  for (const auto& p : planned) {
    const auto& v = p.figures;
    store::InsertRow row;
    row.id = new_id();
    row.company_id = std::string(company_id);
    row.product_id = p.in->product_id;
    row.gestiune_id = std::string(gestiune_id);
    row.entry_date = date;
    row.direction = "IN";
    row.qty = qty_text(p.in->qty);
    row.unit_cost = money_text(v.unit_cost);
    row.value = money_text(v.value);
    row.doc_ref = doc_ref;
    row.source_type = "MANUAL";
    row.notes = notes;
    row.created_at = at;
    store::insert_valued_row(c, row, qty_text(v.run_qty), money_text(v.run_value), qty_text(v.fifo_remaining));
    // The cache as finish() sums it over the product's locations: this row alone.
    const Decimal q = support::parse_decimal_or_zero(qty_text(v.run_qty));
    // Quantity and value are read back from the text just stored, so the cache agrees with the
    // row. For 12 pieces at value 0.00 the average is 0.00 / 12 = 0.00; a quantity not above zero
    // skips the division.
    const Decimal value = support::parse_decimal_or_zero(money_text(v.run_value));
    const Decimal avg = (!q.is_zero() && !q.is_negative()) ? Decimal::divide(value, q, 2) : Decimal();
    products::set_product_cache(c, company_id, p.in->product_id, qty_text(q.round_dp(6)), money_text(avg),
                                money_text(value.round_dp(2)));
  }
}

}  // namespace tavorin::stock
