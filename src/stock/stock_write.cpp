/*
 * Changes rows of the stock ledger and then brings all that depends on them into line: the cards'
 * running figures, the journal entries and the cached product totals. A StockWrite is built on an
 * open transaction; its add, remove and cost methods change rows at once and note in touched_
 * which cards changed and from which place. One call to finish then values those cards, follows
 * transfers into their destination cards, checks locked months, hands the changed rows to their
 * owners and rewrites the product cache. Owners with their own bookkeeping are reached through a
 * process-wide table of hooks, filled by set_owner_hook. record_movement checks a single receipt
 * or issue typed as text and feeds it through the same path.
 */
#include "stock/stock_write.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "db/document_numbers.h"
#include "db/period_locks.h"
#include "error/app_error.h"
#include "ledger/posting.h"
#include "products/account_mappings.h"
#include "stock/stock_store.h"
#include "stock/valuation.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/text.h"
#include "products/product_stock.h"
#include "stock/opening_stock.h"

namespace tavorin::stock {

namespace {

// A function-local static is built on first use, so an OwnerHookRegistrar that is a static object
// in another source can register before main, whatever the order of initialization. The table
// below follows the same pattern.
std::mutex& hooks_mutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<std::string, OwnerHook>& hooks() {
  static std::unordered_map<std::string, OwnerHook> h;
  return h;
}
// Hands back a copy made under the lock, so the hook itself runs with the lock released and may
// use the table again. An unknown kind gives an empty hook, which the caller must test before
// calling.
OwnerHook hook_of(const std::string& kind) {
  std::lock_guard lock(hooks_mutex());
  auto it = hooks().find(kind);
  return it == hooks().end() ? OwnerHook() : it->second;
}

Decimal stored_decimal(const std::string& text) { return support::parse_decimal_or_zero(text); }

// A snapshot of the row as stored. The accounts and the added and removed marks are left for the
// caller to fill; finish takes an empty stock_account as the sign that they still have to be
// looked up. A row without a location gets an empty gestiune_id.
RevaluedRow revalued_of(const store::LedgerRow& r) {
  RevaluedRow x;
  x.id = r.id;
  x.company_id = r.company_id;
  x.product_id = r.product_id;
  x.gestiune_id = r.gestiune_id.value_or("");
  x.entry_date = r.entry_date;
  x.receipt = r.direction == "IN";
  x.qty = stored_decimal(r.qty);
  x.unit_cost = stored_decimal(r.unit_cost);
  x.value = stored_decimal(r.value);
  x.doc_type = r.doc_type;
  x.doc_ref = r.doc_ref;
  x.source_type = r.source_type;
  x.source_id = r.source_id;
  return x;
}

// INVENTORY is looked for in source_type first, in the same order as owner_of, so a count's row
// reaches the inventory hook whatever its doc_type says.
std::string hook_kind(const RevaluedRow& r) {
  if (r.source_type && *r.source_type == "INVENTORY") return "INVENTORY";
  return r.doc_type.value_or("");
}

}  // namespace

// Cuts, never rounds up: 1.2345678 becomes 1.234567, and money_text turns 10.999 into 10.99. The
// fixed number of decimals matters too, since finish compares figures as text against the stored
// columns.
std::string qty_text(const Decimal& d) { return d.to_fixed(6, support::Rounding::TowardZero); }
std::string money_text(const Decimal& d) { return d.to_fixed(2, support::Rounding::TowardZero); }

// The order of the tests decides: an inventory source wins over any doc_type. A TRANSFER without a
// doc_ref falls through to Plain, so code handling Owner::Transfer may read doc_ref without
// testing it, as finish does.
Owner owner_of(const std::optional<std::string>& doc_type, const std::optional<std::string>& doc_ref,
               const std::optional<std::string>& source_type, bool receipt) {
  if (source_type && *source_type == "INVENTORY") return Owner::Inventory;
  if (doc_type && *doc_type == "TRANSFER" && doc_ref) return receipt ? Owner::TransferIn : Owner::Transfer;
  if (doc_type && (*doc_type == "AVIZ" || *doc_type == "DEZMEMBRARE")) return Owner::Document;
  // A sales invoice's discharge (stock/invoice_discharge.h); a movement typed
  // by hand under that word keeps its own journal.
  if (doc_type && *doc_type == "INVOICE" && source_type && *source_type == "INVOICE") return Owner::Document;
  return Owner::Plain;
}

void set_owner_hook(const std::string& kind, OwnerHook hook) {
  std::lock_guard lock(hooks_mutex());
  hooks()[kind] = std::move(hook);
}

OwnerHookRegistrar::OwnerHookRegistrar(const char* kind, OwnerHook hook) { set_owner_hook(kind, std::move(hook)); }

// Both failures leave as exceptions, so a returned number can be used without a further check.
std::int64_t take_number(db::Connection& c, std::string_view company_id, db::DocumentCounter counter) {
  const auto taken = db::take_document_number(c, company_id, counter);
  if (taken.outcome == db::TakenDocumentNumber::Outcome::NoCompany) throw AppError::not_found();
  if (taken.outcome == db::TakenDocumentNumber::Outcome::Exhausted)
    throw AppError::validation(db::kDocumentNumbersExhausted);
  return taken.number;
}

// The ledger order compares dates as text, which agrees with the calendar only while they are in
// ISO form; add_row and record_movement both pass their dates through here.
std::string checked_movement_date(std::string_view value) {
  return ledger::validate_iso_date("Data mișcării", value);
}

// ---- helpers -----------------------------------------------------------------------

void ensure_product_exists(db::Connection& conn, std::string_view company_id, std::string_view product_id) {
  if (!products::product_exists(conn, company_id, product_id)) throw AppError::not_found();
}

// Looks for the company's default location, then for a row with the fixed id built from the
// company id, and creates one only when both are absent. Calling it again therefore finds the same
// location.
std::string ensure_default_gestiune(db::Connection& conn, std::string_view company_id) {
  if (auto id = store::default_gestiune_id(conn, company_id)) return *id;
  const std::string id = "gest-default-" + std::string(company_id);
  if (store::gestiune_id_exists(conn, id)) return id;
  // The code PRINCIPALA may already name another location of the company:
  // the default one then takes the first free PRINCIPALA-n, so its id always
  // names a row.
  for (int n = 1;; ++n) {
    // With PRINCIPALA taken, n = 2 tries PRINCIPALA-2, then PRINCIPALA-3. The code is tested
    // beforehand because the insert ignores a conflict instead of reporting it.
    const std::string cod = n == 1 ? "PRINCIPALA" : "PRINCIPALA-" + std::to_string(n);
    if (store::gestiune_code_taken(conn, company_id, cod)) continue;
    store::insert_default_gestiune(conn, company_id, cod, now_unix());
    return id;
  }
}

// For callers that hold no transaction: the lookup and the insert share one opened here.
std::string ensure_default_gestiune(db::Pool& pool, std::string_view company_id) {
  return db::with_transaction(pool, [&](db::Connection& c) { return ensure_default_gestiune(c, company_id); });
}

void ensure_gestiune_of_company(db::Connection& conn, std::string_view company_id, std::string_view gestiune_id) {
  if (!store::gestiune_of_company(conn, company_id, gestiune_id)) throw AppError::validation(kForeignGestiune);
}

// ---- the write ---------------------------------------------------------------------

StockWrite::StockWrite(db::Connection& conn) : conn_(conn) { db::require_transaction(conn, "StockWrite"); }

// Stores the row with a value of zero and no running figures; they are filled in by finish, so a
// write that adds rows must end with it. An issue's unit cost is also left at 0.00, since the
// valuation decides it.
std::string StockWrite::add_row(const NewStockRow& row) {
  store::InsertRow r;
  r.entry_date = checked_movement_date(row.entry_date);
  ensure_gestiune_of_company(conn_, row.company_id, row.gestiune_id);
  if (row.qty.is_zero() || row.qty.is_negative()) throw AppError::validation("Cantitatea trebuie sa fie > 0.");
  if (row.receipt && row.unit_cost.is_negative()) throw AppError::validation("Costul unitar nu poate fi negativ.");
  r.id = row.id ? *row.id : new_id();
  r.company_id = row.company_id;
  r.product_id = row.product_id;
  r.gestiune_id = row.gestiune_id;
  r.direction = row.receipt ? "IN" : "OUT";
  r.qty = qty_text(row.qty);
  r.unit_cost = row.receipt ? money_text(row.unit_cost) : "0.00";
  if (row.receipt) {
    // The stored unit cost has two decimals, so quantity × cost may miss the true value. For 3
    // units at 3.333, stated is 10.00 but plain is 3 × 3.33 = 9.99, so 10.00 is kept beside the
    // row. At 3.33 both give 9.99 and nothing extra is stored.
    const Decimal stated = (row.stated_value ? *row.stated_value : row.qty * row.unit_cost).round_dp(2);
    if (stated.is_negative()) throw AppError::validation("Costul unitar nu poate fi negativ.");
    const Decimal plain = (row.qty.truncate_dp(6) * row.unit_cost.truncate_dp(2)).round_dp(2);
    if (stated != plain) r.stated_value = stated.to_fixed(2);
  }
  r.value = "0.00";
  r.doc_type = row.doc_type;
  r.doc_ref = row.doc_ref;
  r.source_type = row.source_type;
  r.source_id = row.source_id;
  r.notes = row.notes;
  r.aviz_id = row.aviz_id;
  r.created_at = now_unix();
  const auto rowid = store::insert_ledger_row(conn_, r);
  // InsertRow carries no seq, so the place is noted with 0; rowid separates rows created within
  // the same second.
  note_from(touched_[{row.company_id, row.product_id, row.gestiune_id}], {r.entry_date, 0, r.created_at, rowid});
  // The set answers whether a row is new to this write; the list keeps the order of insertion for
  // the outcome.
  added_.insert(r.id);
  added_order_.push_back(r.id);
  return r.id;
}

// Answers how many rows went, zero when the reference matches none. Rows without a location belong
// to no card, so nothing is queued for valuation, but they still reach the lock check, the owners
// and the product cache through removed_.
int StockWrite::remove_doc_rows(std::string_view company_id, std::string_view doc_ref) {
  auto rows = store::rows_by_doc_ref(conn_, company_id, doc_ref);
  for (const auto& r : rows) {
    // The snapshot is kept because finish needs the date, the owner and the product after the row
    // itself is gone.
    RevaluedRow x = revalued_of(r);
    x.removed = true;
    store::delete_ledger_row(conn_, company_id, r.id);
    added_.erase(r.id);
    if (r.gestiune_id)
      note_from(touched_[{r.company_id, r.product_id, *r.gestiune_id}], {r.entry_date, r.seq, r.created_at, r.rowid});
    removed_.push_back(std::move(x));
  }
  return static_cast<int>(rows.size());
}

// False means no such row in the company, with nothing noted; otherwise it works as
// remove_doc_rows does for one row.
bool StockWrite::remove_row(std::string_view company_id, std::string_view row_id) {
  auto r = store::row_by_id(conn_, company_id, row_id);
  if (!r) return false;
  RevaluedRow x = revalued_of(*r);
  x.removed = true;
  store::delete_ledger_row(conn_, company_id, r->id);
  added_.erase(r->id);
  if (r->gestiune_id)
    note_from(touched_[{r->company_id, r->product_id, *r->gestiune_id}], {r->entry_date, r->seq, r->created_at, r->rowid});
  removed_.push_back(std::move(x));
  return true;
}

// Refuses, by answering false, a missing row, an issue, and a row without a location. Only the
// cost and the stated value are written here; the row's place is noted so that finish values it
// and the rows after it.
bool StockWrite::set_receipt_cost(std::string_view company_id, std::string_view row_id, const Decimal& unit_cost,
                                  const std::optional<Decimal>& stated_value) {
  const auto r = store::row_by_id(conn_, company_id, row_id);
  if (!r || r->direction != "IN" || !r->gestiune_id) return false;
  if (unit_cost.is_negative()) throw AppError::validation("Costul unitar nu poate fi negativ.");
  const Decimal qty = stored_decimal(r->qty);
  const Decimal stated = (stated_value ? *stated_value : qty * unit_cost).round_dp(2);
  if (stated.is_negative()) throw AppError::validation("Costul unitar nu poate fi negativ.");
  // The same comparison as in add_row. When the two agree, the empty stated value clears one left
  // from an earlier cost.
  const Decimal plain = (qty.truncate_dp(6) * unit_cost.truncate_dp(2)).round_dp(2);
  store::set_receipt_cost(conn_, r->id, money_text(unit_cost),
                          stated != plain ? std::optional<std::string>(stated.to_fixed(2)) : std::nullopt);
  note_from(touched_[{r->company_id, r->product_id, *r->gestiune_id}], {r->entry_date, r->seq, r->created_at, r->rowid});
  return true;
}

// For a change not tied to one row's place, such as a different valuation method: the card is
// valued from its first row. rebook_all is sticky, so a later touch with false does not cancel it.
void StockWrite::touch(std::string_view company_id, std::string_view product_id, std::string_view gestiune_id,
                       bool rebook_all) {
  auto& p = touched_[{std::string(company_id), std::string(product_id), std::string(gestiune_id)}];
  p.rebook_all = p.rebook_all || rebook_all;
  p.full = true;
}

// The earliest place wins: changes on 5 March and then 2 March leave 2 March, and valuing from
// there covers both.
void StockWrite::note_from(Pair& p, const From& f) {
  if (!p.from || f < *p.from) p.from = f;
}

// Locations come from the ledger rows, so a product with no located rows queues nothing.
void StockWrite::touch_product(std::string_view company_id, std::string_view product_id, bool rebook_all) {
  for (const auto& g : store::product_locations(conn_, company_id, product_id))
    touch(company_id, product_id, g, rebook_all);
}

// The order of the stages matters. Valuation comes first because it shows which rows changed; the
// lock check needs that list and must pass before owners post; the cache comes last, reading the
// final running figures. An exception leaves rows already rewritten, so the caller's transaction
// has to be rolled back. The flag is set before any work, so a failed finish cannot be run again.
WriteOutcome StockWrite::finish() {
  if (finished_) throw std::logic_error("StockWrite::finish called twice");
  finished_ = true;
  WriteOutcome out;
  out.added_ids = added_order_;

  struct Valuation {
    std::string method, stock_account, expense_account;
  };
  std::map<std::pair<std::string, std::string>, Valuation> products;
  // Looks each product up once per finish. The returned reference stays valid as further products
  // are added, because std::map does not move its nodes.
  auto valuation_of = [&](const std::string& co, const std::string& product) -> const Valuation& {
    auto key = std::make_pair(co, product);
    auto it = products.find(key);
    if (it != products.end()) return it->second;
    auto v = products::product_valuation(conn_, co, product);
    if (!v) throw AppError::not_found();
    const auto a = db::product_accounts(conn_, co, product);
    return products.emplace(key, Valuation{v->method, a.stock_account, a.expense_account}).first->second;
  };

  // A copy, since the loop empties it and adds destination cards, while touched_ is read again for
  // the product cache.
  std::map<Key, Pair> work = touched_;
  std::vector<RevaluedRow> rebook;
  std::unordered_map<std::string, std::size_t> rebook_at;  // row id → index in rebook
  // A card can be valued more than once when transfers feed it. The later figures replace the
  // earlier ones in the same slot, so the owners see one entry per row, with its final value.
  auto mark = [&](RevaluedRow x) {
    auto it = rebook_at.find(x.id);
    if (it != rebook_at.end()) {
      const bool added = rebook[it->second].added;
      rebook[it->second] = std::move(x);
      rebook[it->second].added = added;
      return;
    }
    rebook_at.emplace(x.id, rebook.size());
    rebook.push_back(std::move(x));
  };

  std::size_t passes = 0;
  while (!work.empty()) {
    // The extracted node owns its key, so co, product and gestiune stay valid even if this same
    // card is queued again during the pass.
    auto node = work.extract(work.begin());
    const auto& [co, product, gestiune] = node.key();
    const bool rebook_all = node.mapped().rebook_all;
    // Transfers can form a ring, A to B and back to A, with each card queuing the other while
    // values still move; this bound ends a ring that does not settle.
    if (++passes > 100000) throw AppError::other("Reevaluarea stocului nu s-a încheiat.");
    const auto& val = valuation_of(co, product);
    const Method method = method_of(val.method);
    // Under CMP a card is valued again from its earliest change on, starting
    // from the figures the row before it carries; otherwise from its first row.
    const auto& pair = node.mapped();
    // rebook_all rules out the short pass, because the rows before the change would not be loaded
    // and so could not be marked.
    bool tail = method == Method::Cmp && !pair.full && !rebook_all && pair.from;
    std::vector<store::LedgerRow> rows;
    CmpStart start;
    if (tail) {
      const store::OrderKey from{pair.from->entry_date, pair.from->seq, pair.from->created_at, pair.from->rowid};
      // No earlier row means the change is at the head of the card, and the short pass starts from
      // an empty CmpStart. A card that had properly run down to zero also matches the zero test
      // below; it merely gets the longer pass.
      auto prev = store::row_before(conn_, co, product, gestiune, from);
      // A row that still carries the zero figures of its insert was written
      // without a pass (older versions): the card is then valued from its start.
      if (prev && prev->run_qty == "0.000000" && prev->run_value == "0.00") tail = false;
      // A shortfall open before the change is priced by the receipts after
      // it, which may reach back to the overdrawn issue: value it all.
      if (prev && stored_decimal(prev->run_qty).is_negative()) tail = false;
      if (tail) {
        rows = store::pair_rows_from(conn_, co, product, gestiune, from);
        if (prev) {
          start.qty = stored_decimal(prev->run_qty);
          start.value = stored_decimal(prev->run_value);
          // Two pairs are handed over: what the previous row leaves, and the figures at the last
          // receipt that left stock. After 3 units for 10.00 and an issue of 1, the first has
          // moved on while the second is still 3 and 10.00.
          if (auto set = store::last_positive_receipt_before(conn_, co, product, gestiune, from)) {
            start.price_qty = stored_decimal(set->first);
            start.price_value = stored_decimal(set->second);
          }
          if (store::negative_before(conn_, co, product, gestiune, from)) out.negative = true;
        }
      }
    }
    if (!tail) rows = store::pair_rows(conn_, co, product, gestiune);
    std::vector<LedgerMovement> moves;
    moves.reserve(rows.size());
    for (const auto& r : rows) {
      LedgerMovement m;
      m.id = r.id;
      m.qty = stored_decimal(r.qty);
      m.unit_cost = stored_decimal(r.unit_cost).truncate_dp(2);
      m.is_out = r.direction != "IN";
      // A transfer's receipt is held at the value its issue gave it, not at quantity × cost: 3
      // units worth 10.00 cost 3.33 each, which would make 9.99. This test comes before
      // stated_value, so the fixed value wins.
      if (owner_of(r.doc_type, r.doc_ref, r.source_type, !m.is_out) == Owner::TransferIn)
        m.fixed_value = stored_decimal(r.value);
      else if (!m.is_out && r.stated_value)
        m.stated_value = stored_decimal(*r.stated_value);
      moves.push_back(std::move(m));
    }
    const auto valued = tail ? value_cmp_from(moves, start) : value_movements(moves, method);
    // Results are matched to rows by index, so both valuation functions must answer one result per
    // movement, in the order given.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& r = rows[i];
      const auto& v = valued[i];
      // The short pass does not see earlier rows, so it asks negative_before about them; the
      // warning thus covers the whole card in both cases.
      if (v.overdrawn || v.run_qty.is_negative()) out.negative = true;
      const std::string uc = money_text(v.unit_cost), value = money_text(v.value), rq = qty_text(v.run_qty),
                        rv = money_text(v.run_value), fr = qty_text(v.fifo_remaining);
      // Separates what the books see from what only the card shows. A backdated receipt raises
      // run_qty on a later receipt, whose own value stays: that row is rewritten but not booked
      // again.
      const bool value_changed = value != r.value || (v.is_out && uc != r.unit_cost);
      if (value_changed || rq != r.run_qty || rv != r.run_value || fr != r.fifo_remaining || uc != r.unit_cost)
        store::update_row_figures(conn_, r.id, uc, value, rq, rv, fr);
      const Owner owner = owner_of(r.doc_type, r.doc_ref, r.source_type, !v.is_out);
      const bool added = added_.count(r.id) > 0;
      // Rows of a transfer are left out of rebook_all, since no value is posted for them below.
      const bool books = owner == Owner::Plain || owner == Owner::Document || owner == Owner::Inventory;
      if (!(value_changed || added || (rebook_all && books))) continue;
      // The row was read before the update, so its cost and value are replaced, using the stored
      // text form so that the books match the ledger to the last decimal.
      RevaluedRow x = revalued_of(r);
      x.unit_cost = stored_decimal(uc);
      x.value = stored_decimal(value);
      x.stock_account = val.stock_account;
      x.expense_account = val.expense_account;
      x.added = added;
      mark(x);
      if (owner != Owner::Transfer) continue;
      // The issue of a transfer: its receipt takes exactly its value.
      const std::string ref = *r.doc_ref;
      if (auto in = store::transfer_receipt(conn_, co, ref)) {
        const Decimal in_qty = stored_decimal(in->qty);
        const std::string in_uc =
            in_qty.is_zero() ? "0.00" : money_text(Decimal::divide(x.value, in_qty, 2));
        // The destination card is queued only when the receipt really changes. This is what lets a
        // chain of transfers come to rest.
        if (in_uc != in->unit_cost || value != in->value) {
          store::set_row_value(conn_, in->id, in_uc, value);
          RevaluedRow y = revalued_of(*in);
          y.unit_cost = stored_decimal(in_uc);
          y.value = x.value;
          y.stock_account = val.stock_account;
          y.expense_account = val.expense_account;
          y.added = added_.count(in->id) > 0;
          mark(y);
          if (in->gestiune_id)
            note_from(work[{co, in->product_id, *in->gestiune_id}],
                      {in->entry_date, in->seq, in->created_at, in->rowid});
        }
        // Written even when the receipt already agreed, so the transfer's own record follows the
        // issue.
        store::set_transfer_figures(conn_, co, ref, in_uc, value);
      }
    }
  }

  // The lock check covers every row added, removed or re-valued.
  {
    // Re-valued rows count as well as edited ones: a receipt backdated into March may change an
    // April issue, and a lock on April then refuses the whole write. The set keeps it to one
    // lookup per company and month.
    std::set<std::pair<std::string, std::string>> months;  // (month, company)
    auto note = [&](const RevaluedRow& x) {
      if (auto m = dates::month_of(x.entry_date)) months.emplace(*m, x.company_id);
      else if (x.entry_date.size() >= 7) months.emplace(x.entry_date.substr(0, 7), x.company_id);
    };
    for (const auto& x : rebook) note(x);
    for (const auto& x : removed_) note(x);
    for (const auto& [month, co] : months)
      if (db::period_lock_exists(conn_, co, month))
        throw AppError::validation(ledger::locked_period_text(conn_, co, month, kStockLockWhat));
  }

  // The owners.
  std::map<std::string, std::vector<RevaluedRow>> by_hook;
  // Removed rows go before the re-valued ones, so in a hook's list a rewritten document's old rows
  // precede its new ones.
  for (auto& x : removed_) {
    if (x.stock_account.empty()) {
      const auto a = db::product_accounts(conn_, x.company_id, x.product_id);
      x.stock_account = a.stock_account;
      x.expense_account = a.expense_account;
    }
    switch (owner_of(x.doc_type, x.doc_ref, x.source_type, x.receipt)) {
      case Owner::Plain:
      case Owner::Transfer:
      case Owner::TransferIn:
        // A removed row passes a zero amount and a final true, where a valued row passes its
        // amount and false.
        ledger::post_stock_movement(conn_, x.company_id, x.id, x.entry_date, x.stock_account, Decimal(), x.receipt,
                                    true);
        break;
      default:
        by_hook[hook_kind(x)].push_back(x);
    }
  }
  for (const auto& x : rebook) {
    switch (owner_of(x.doc_type, x.doc_ref, x.source_type, x.receipt)) {
      case Owner::Plain:
        ledger::post_stock_movement(conn_, x.company_id, x.id, x.entry_date, x.stock_account,
                                    plain_counter_account(x.doc_type, x.expense_account), x.value, x.receipt, false);
        break;
      case Owner::Transfer:
      case Owner::TransferIn:
        // A transfer row added in this write has no earlier entry to deal with, so it is skipped.
        if (!x.added)
          ledger::post_stock_movement(conn_, x.company_id, x.id, x.entry_date, x.stock_account, Decimal(),
                                      x.receipt, true);
        break;
      default:
        by_hook[hook_kind(x)].push_back(x);
    }
  }
  // A hook runs once per kind with the rows of all its documents together, and must sort them out
  // itself. A kind without a hook is passed over.
  for (const auto& [kind, list] : by_hook)
    if (auto h = hook_of(kind)) h(conn_, list);

  // The product cache over every location of each product touched.
  std::set<std::pair<std::string, std::string>> touched_products;
  // touched_ brings in cards where only quantities moved, rebook the cards reached through
  // transfers, and removed_ the products of rows that had no location.
  for (const auto& [k, p] : touched_) touched_products.emplace(std::get<0>(k), std::get<1>(k));
  for (const auto& x : rebook) touched_products.emplace(x.company_id, x.product_id);
  for (const auto& x : removed_) touched_products.emplace(x.company_id, x.product_id);
  for (const auto& [co, product] : touched_products) {
    if (!products::product_exists(conn_, co, product)) continue;
    Decimal q, v;
    // Adds up the last figures of the locations: 4 units worth 40.00 and 6 worth 80.00 give 10
    // units, 120.00 and an average of 12.00.
    for (const auto& g : store::product_locations(conn_, co, product))
      if (auto f = store::last_figures(conn_, co, product, g)) {
        q = q + stored_decimal(f->first);
        v = v + stored_decimal(f->second);
      }
    for (const auto& f : store::unlocated_figures(conn_, co, product)) {
      q = q + stored_decimal(f.first);
      v = v + stored_decimal(f.second);
    }
    // With nothing on hand, or less than nothing, the average is zero, which also avoids dividing
    // by zero.
    const Decimal avg = (!q.is_zero() && !q.is_negative()) ? Decimal::divide(v, q, 2) : Decimal();
    products::set_product_cache(conn_, co, product, qty_text(q.round_dp(6)), money_text(avg), money_text(v.round_dp(2)));
  }

  // The lists are moved out only here, after their last use above; removed rows follow the
  // re-valued ones and carry their removed mark.
  out.rebooked = std::move(rebook);
  for (auto& x : removed_) out.rebooked.push_back(std::move(x));
  removed_.clear();
  return out;
}

// ---- one movement ------------------------------------------------------------------

StockMovementInput StockMovementInput::decode(const Json& v) {
  // The quantity and cost stay text here and are parsed in record_movement, which gives the user's
  // message for bad input. stated_value and id are not read from the request; they are for callers
  // in code.
  args::expect_object(v, "StockMovementInput");
  StockMovementInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.product_id = args::field<std::string>(v, "productId");
  in.entry_date = args::field<std::string>(v, "entryDate");
  in.qty = args::field<std::string>(v, "qty");
  in.unit_cost = args::field<std::optional<std::string>>(v, "unitCost");
  in.doc_type = args::field<std::optional<std::string>>(v, "docType");
  in.doc_ref = args::field<std::optional<std::string>>(v, "docRef");
  in.gestiune_id = args::field<std::optional<std::string>>(v, "gestiuneId");
  return in;
}

// Adds the row without calling finish, so a caller can record several movements on one StockWrite
// and value them together. The unit cost of an issue is ignored, even when given.
std::string record_movement(StockWrite& w, const StockMovementInput& in, Dir dir) {
  auto& c = w.connection();
  ensure_product_exists(c, in.company_id, in.product_id);
  auto qty = Decimal::parse(text::trim(in.qty));
  if (!qty) throw AppError::validation("Cantitate invalida.");
  if (qty->is_zero() || qty->is_negative()) throw AppError::validation("Cantitatea trebuie sa fie > 0.");
  Decimal cost;
  if (dir == Dir::In) {
    auto uc = Decimal::parse(text::trim(in.unit_cost.value_or("")));
    if (!uc) throw AppError::validation("Cost unitar invalid - folositi formatul 12.34.");
    if (uc->is_negative()) throw AppError::validation("Costul unitar nu poate fi negativ.");
    cost = *uc;
  }
  const std::string date = checked_movement_date(in.entry_date);
  std::string gestiune;
  // An empty location id counts as none and leads to the default location.
  if (in.gestiune_id && !in.gestiune_id->empty()) {
    ensure_gestiune_of_company(c, in.company_id, *in.gestiune_id);
    gestiune = *in.gestiune_id;
  } else {
    gestiune = ensure_default_gestiune(c, in.company_id);
  }
  // 0.0000004 passes the test above zero but would be stored as 0.000000, so the cut quantity is
  // tested again.
  const Decimal cut = qty->truncate_dp(6);
  if (cut.is_zero()) throw AppError::validation("Cantitatea trebuie sa fie > 0.");
  NewStockRow r;
  r.company_id = in.company_id;
  r.product_id = in.product_id;
  r.gestiune_id = gestiune;
  r.entry_date = date;
  r.receipt = dir == Dir::In;
  r.qty = cut;
  r.unit_cost = cost;
  if (dir == Dir::In) r.stated_value = in.stated_value;
  r.doc_type = in.doc_type;
  r.doc_ref = in.doc_ref;
  r.id = in.id;
  return w.add_row(r);
}

// Answers the warning of the finished write, if any, and not the id of the new row.
std::optional<std::string> record_movement(db::Pool& pool, const StockMovementInput& in, Dir dir) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    StockWrite w(c);
    // A receipt or issue recorded without a reference of its own is given the
    // next number of the company's movements by hand, on this transaction,
    // so the books and the audit file name it as the user sees it.
    if (!in.doc_ref || text::trim(*in.doc_ref).empty()) {
      StockMovementInput numbered = in;
      numbered.doc_ref = db::series_number(kManualSeries, take_number(c, in.company_id, db::DocumentCounter::StockMovement));
      record_movement(w, numbered, dir);
      return w.finish().warning();
    }
    record_movement(w, in, dir);
    return w.finish().warning();
  });
}

}  // namespace tavorin::stock
