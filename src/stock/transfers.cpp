/*
 * Moves a quantity of a product between two locations of one company, and takes back transfer rows
 * that were left incomplete. A transfer is stored as an issue at the source, a receipt at the
 * destination and a row of its own, all written in one transaction and tied together by the
 * transfer's id. StockWrite values them in finish(), so the figures exist only after that call.
 * Recovery goes through the same StockWrite and is registered as a blocking start-up step.
 */
#include "stock/transfers.h"

#include "support/log.h"
#include "error/app_error.h"
#include "state/hooks.h"
#include "stock/stock_write.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/ro_forms.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::stock {

TransferInput TransferInput::decode(const Json& v) {
  args::expect_object(v, "TransferInput");
  TransferInput in;
  in.product_id = args::field<std::string>(v, "productId");
  in.from_gestiune_id = args::field<std::string>(v, "fromGestiuneId");
  in.to_gestiune_id = args::field<std::string>(v, "toGestiuneId");
  in.transfer_date = args::field<std::string>(v, "transferDate");
  in.qty = args::field<std::string>(v, "qty");
  in.transfer_ref = args::field<std::optional<std::string>>(v, "transferRef");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  return in;
}

store::Transfer transfer_stock(db::Pool& pool, const std::string& company_id, const TransferInput& in) {
  if (in.from_gestiune_id == in.to_gestiune_id)
    throw AppError::validation("Gestiunea sursă și gestiunea destinație nu pot fi identice.");
  auto qty = Decimal::parse(text::trim(in.qty));
  if (!qty) throw AppError::validation("Cantitate invalidă.");
  if (qty->is_zero() || qty->is_negative())
    throw AppError::validation("Cantitatea transferată trebuie să fie > 0.");
  const std::string date = checked_movement_date(in.transfer_date);
  // Cut, not rounded, to the six decimals a stock row holds: 1.2345678 moves 1.234567.
  const Decimal moved = qty->truncate_dp(6);

  // The stock check and the writes share one transaction, so no other writer can use up the
  // quantity between them.
  return db::with_transaction(pool, [&](db::Connection& c) {
    ensure_product_exists(c, company_id, in.product_id);
    if (!store::gestiune_of_company(c, company_id, in.from_gestiune_id)) throw AppError::not_found();
    if (!store::gestiune_of_company(c, company_id, in.to_gestiune_id)) throw AppError::not_found();

    // What the source can give without going below zero anywhere from the
    // transfer's place on: the lowest running quantity from there.
    auto [at, later] = store::run_qty_from(c, company_id, in.product_id, in.from_gestiune_id, date);
    // Later rows count because a back-dated issue lowers every running quantity after it. With 10
    // on hand at the date, then 4, then 20, only 4 can be moved. With nothing at or before the
    // date the answer is 0, whatever arrives later.
    Decimal available = at ? support::parse_decimal_or_zero(*at) : Decimal();
    for (const auto& q : later) {
      const Decimal d = support::parse_decimal_or_zero(q);
      if (d < available) available = d;
    }
    if (available < *qty)
      throw AppError::validation("Stoc insuficient în gestiunea sursă: disponibil " + support::ro_number(available) +
                                 ", solicitat " + support::ro_number(*qty) + ".");

    store::Transfer t;
    t.id = new_id();
    t.company_id = company_id;
    t.product_id = in.product_id;
    t.from_gestiune_id = in.from_gestiune_id;
    t.to_gestiune_id = in.to_gestiune_id;
    t.transfer_date = date;
    t.qty = qty_text(moved);
    // Placeholders until finish() writes the issue's value here. An issue of 10 valued 33.33 gives
    // unit cost 3.33, and the value stays 33.33 rather than 10 × 3.33.
    t.unit_cost = "0.00";
    t.value = "0.00";
    t.transfer_ref = in.transfer_ref;
    // A transfer without a reference typed for it is given the next of the
    // company's transfers, on this transaction.
    if (!t.transfer_ref || text::trim(*t.transfer_ref).empty())
      t.transfer_ref = db::series_number(kTransferSeries, take_number(c, company_id, db::DocumentCounter::StockTransfer));
    t.notes = in.notes;
    t.created_at = now_unix();

    StockWrite w(c);
    NewStockRow row;
    row.company_id = company_id;
    row.product_id = in.product_id;
    row.entry_date = date;
    row.qty = moved;
    row.doc_type = "TRANSFER";
    // The id rather than transfer_ref, which the user may type twice: remove_doc_rows takes every
    // row with the same doc_ref.
    row.doc_ref = t.id;
    // The mark start-up recovery goes by: only rows a transfer wrote are ever
    // taken back as the remains of an interrupted one.
    row.source_type = "TRANSFER";
    row.source_id = t.id;
    row.gestiune_id = in.from_gestiune_id;
    row.receipt = false;
    w.add_row(row);
    test_hooks::pause_point("stock.transfer.after_issue");
    // The same row serves for the receipt, with only location and direction changed. Its unit cost
    // stays unset because the value comes from the issue.
    row.gestiune_id = in.to_gestiune_id;
    row.receipt = true;
    w.add_row(row);
    // Must come before finish(), which updates this row with the value and unit cost.
    store::insert_transfer(c, t);
    w.finish();  // values the issue; its receipt and this row take its value
    // Read again because t still holds the 0.00 figures.
    auto stored = store::get_transfer(c, company_id, t.id);
    if (!stored) throw AppError::not_found();
    return *stored;
  });
}

// All the leftovers go in one transaction, so a refusal by finish(), such as a locked month,
// leaves every one in place. Answers the number of transfers, not of rows.
std::int64_t recover_stock_transfers(db::Pool& pool, const std::string& company_id) {
  return db::with_transaction(pool, [&](db::Connection& c) -> std::int64_t {
    const auto refs = store::orphan_transfer_refs(c, company_id);
    if (refs.empty()) return 0;
    StockWrite w(c);
    for (const auto& ref : refs) w.remove_doc_rows(company_id, ref);
    w.finish();
    return static_cast<std::int64_t>(refs.size());
  });
}

namespace {

// Failures are logged and not passed on, so one company's refusal does not stop the start. A
// result of 0 therefore means either nothing to recover or a failure; only the log tells them
// apart.
std::int64_t recover_at_startup(App&, db::Pool& pool, const std::string& company_id) {
  try {
    const auto n = recover_stock_transfers(pool, company_id);
    if (n > 0)
      log::warn("rovendra_desktop_lib", "Recovered incomplete stock transfers at startup",
                {{"company", company_id}, {"recovered", std::to_string(n)}});
    return n;
  } catch (const AppError& e) {
    log::warn("rovendra_desktop_lib", "Stock-transfer recovery failed", {{"err", e.debug()}, {"company", company_id}});
    return 0;
  } catch (const std::exception& e) {
    log::warn("rovendra_desktop_lib", "Stock-transfer recovery failed", {{"err", e.what()}, {"company", company_id}});
    return 0;
  }
}

const hooks::RecoveryRegistrar kRecovery({.name = "stock_transfers",
                                          .order = 0,
                                          .phase = hooks::RecoveryPhase::Blocking,
                                          .run = recover_at_startup});

}  // namespace

}  // namespace tavorin::stock
