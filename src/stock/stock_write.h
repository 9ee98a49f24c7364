#pragma once
// The one way stock rows are written. Every writer of stock_ledger (manual
// receipts and issues, reception notes, transfers, stock-taking, production,
// disassembly, delivery notes, the cost method setting, the start-up
// recovery) works through a StockWrite on the connection of its own
// BEGIN IMMEDIATE transaction (the one exception, the first receipts of
// products that hold no stock yet, writes the same rows at once: see
// opening_stock.h):
//
//   db::with_transaction(pool, [&](db::Connection& c) {
//     stock::StockWrite w(c);
//     w.add_row({...});            // as many rows as the document has
//     w.remove_doc_rows(co, ref);  // rows a document takes back
//     auto out = w.finish();       // passes, cache, ledger owners, lock check
//     ...                          // the document's own rows and journal
//   });
//
// Rules every stock row keeps after a finish():
//
// - Order. Within a (product, location) the rows are valued in the order
//   (entry_date, seq, created_at, rowid); a row's figures are a pure function
//   of the rows before it. Readers use the same order (stock::kRowOrder).
// - Figures. qty, run_qty and fifo_remaining are written with six decimals,
//   unit_cost, value and run_value with two (see valuation.h for the rules of
//   CMP, FIFO and LIFO). run_qty = ΣIN − ΣOUT; run_value = Σ values in −
//   Σ values out; under FIFO/LIFO the receipts' fifo_remaining add up to
//   max(run_qty, 0); an issue that leaves run_qty 0 leaves run_value 0.00.
// - Ledger owner. Each row has one owner that books its value, rebuilt inside
//   the same transaction whenever the row is added, removed or its value
//   changes (stock::owner_of):
//     Plain      – its own STOCK journal (ledger::post_stock_movement);
//     Transfer   – the issue of a transfer: its owner is the paired receipt,
//                  which takes exactly the value (and the unit cost
//                  value ÷ qty rounded to two decimals), as does the
//                  stock_transfers row; the destination is valued again;
//     TransferIn – the receipt of a transfer: booked by nobody (its value is
//                  the issue's, so the company's stock account is unchanged);
//     Inventory  – rows with source_type INVENTORY: the stock-taking note,
//                  through the hook registered under "INVENTORY";
//     Document   – rows with doc_type AVIZ or DEZMEMBRARE, and a sales
//                  invoice's (doc_type and source_type INVOICE): their document,
//                  through the hook registered under that doc_type.
//   A hook not registered (yet) books nothing.
// - Locks. A write that would add, remove or change the value of a row dated
//   in a locked month is refused as a whole: finish() throws AppError
//   Validation "Perioada {luna în cuvinte} este blocată manual (or: de
//   declarația … depusă) — mișcarea de stoc nu poate fi postată. Deblocați
//   perioada pentru a înregistra o corecție." naming the earliest such month; the caller's
//   transaction rolls back, so nothing of the command is stored. Changes of
//   running figures alone (run_qty, run_value, fifo_remaining) are no
//   re-valuation.
// - Cache. The products touched get stock_qty (Σ last run_qty over their
//   locations), stock_value (Σ last run_value) and avg_cost (value ÷ qty,
//   two decimals; 0.00 when the quantity is not above zero).
//
// Concurrency: BEGIN IMMEDIATE admits one writer at a time and every read of
// a pass happens inside it, so parallel writers give the figures of the same
// writes made one after the other.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "db/document_numbers.h"
#include "db/pool.h"
#include "support/decimal.h"
#include "error/app_error.h"
#include "support/json_args.h"

namespace tavorin::stock {

using support::Decimal;

// The order of rows within a (product, location), as SQL.
inline constexpr const char* kRowOrder = "entry_date, seq, created_at, rowid";

// The warning answered when a pass left stock below zero (or an issue took
// more than was on hand). The movement is stored all the same.
inline constexpr const char* kNegativeStockWarning =
    "Atentie: stocul a devenit negativ (gestiune negativa) - verificati receptiile.";
// The lock refusal's middle part (ledger::locked_period_text).
inline constexpr const char* kStockLockWhat = "mișcarea de stoc nu poate fi postată";
inline constexpr const char* kForeignGestiune = "Gestiunea nu există sau nu aparține companiei.";

// A row to insert. The valued columns are the engine's; the writer gives the
// movement. `qty` must be above zero; `unit_cost` is read for receipts only:
// it is stored cut to two decimals, and the receipt is valued at its stated
// value, r2(qty × unit_cost as given) unless `stated_value` says otherwise
// (stored only where it differs from the stored cost's). `entry_date` must
// be a real calendar date (the caller checks it with its own text; add_row
// refuses anything else with the movement-date text).
struct NewStockRow {
  std::string company_id;
  std::string product_id;
  std::string gestiune_id;  // a location of the company (checked)
  std::string entry_date;   // "YYYY-MM-DD"
  bool receipt = true;      // IN or OUT
  Decimal qty;
  Decimal unit_cost;
  std::optional<std::string> doc_type;
  std::optional<std::string> doc_ref;
  std::string source_type = "MANUAL";  // "INVENTORY" for stock-taking rows
  std::optional<std::string> source_id;
  std::optional<std::string> notes;
  std::optional<std::string> aviz_id;
  std::optional<std::string> id;  // a fixed id; a new one by default
  std::optional<Decimal> stated_value;  // receipts: the exact value, rounded to two decimals
};

enum class Owner { Plain, Transfer, TransferIn, Inventory, Document };
Owner owner_of(const std::optional<std::string>& doc_type, const std::optional<std::string>& doc_ref,
               const std::optional<std::string>& source_type, bool receipt);

// One row whose booking changes, as the owner hooks get it. For a removed row
// the figures are those it had.
struct RevaluedRow {
  std::string id, company_id, product_id, gestiune_id, entry_date;
  bool receipt = true;
  Decimal qty, unit_cost, value;
  std::optional<std::string> doc_type, doc_ref, source_type, source_id;
  std::string stock_account;    // the product's
  std::string expense_account;  // its counter account (the product type's)
  bool added = false;
  bool removed = false;
};

// A hook books the rows of its kind, inside the writer's transaction, once
// per finish() with all of them. Kinds: "INVENTORY", "AVIZ", "DEZMEMBRARE".
// Registered at start (namespace scope) by the subsystem that owns the kind:
//   const stock::OwnerHookRegistrar kOwner("INVENTORY", rebuild_session_notes);
using OwnerHook = std::function<void(db::Connection&, const std::vector<RevaluedRow>&)>;
void set_owner_hook(const std::string& kind, OwnerHook hook);
struct OwnerHookRegistrar {
  OwnerHookRegistrar(const char* kind, OwnerHook hook);
};

struct WriteOutcome {
  bool negative = false;  // some pass met an overdrawn issue or a negative running quantity
  std::vector<std::string> added_ids;
  std::vector<RevaluedRow> rebooked;  // every row whose booking was rebuilt
  std::optional<std::string> warning() const {
    return negative ? std::optional<std::string>(kNegativeStockWarning) : std::nullopt;
  }
};

class StockWrite {
 public:
  // Refuses a connection outside a transaction (db::require_transaction).
  explicit StockWrite(db::Connection& conn);
  StockWrite(const StockWrite&) = delete;
  StockWrite& operator=(const StockWrite&) = delete;

  // Inserts the row (zero figures until finish) and marks its pair; answers its id.
  std::string add_row(const NewStockRow& row);
  // Removes every row of the company carrying that doc_ref (any doc_type);
  // answers how many. Their owners are rebuilt at finish.
  int remove_doc_rows(std::string_view company_id, std::string_view doc_ref);
  // Removes one row by id (none of the company: nothing); answers whether it did.
  bool remove_row(std::string_view company_id, std::string_view row_id);
  // A receipt's cost set again in place (its place on the card kept): the
  // unit cost as given, valued at `stated_value` (see NewStockRow); its pair
  // is valued again from it at finish, and its booking with every value that
  // changes. Answers false when the company has no such receipt.
  bool set_receipt_cost(std::string_view company_id, std::string_view row_id, const Decimal& unit_cost,
                        const std::optional<Decimal>& stated_value);
  // Values the pair again at finish; `rebook_all` rebuilds the booking of
  // every row of it (a changed stock account), not only of those whose value changes.
  void touch(std::string_view company_id, std::string_view product_id, std::string_view gestiune_id,
             bool rebook_all = false);
  // touch() for every location holding rows of the product.
  void touch_product(std::string_view company_id, std::string_view product_id, bool rebook_all = false);

  // Passes over the touched pairs (and the pairs they reach through
  // transfers), the lock check, the updates of changed rows, the owners, the
  // product cache. Throws (see Locks) without having booked anything; the
  // caller's transaction is then to be rolled back. Call once, last.
  WriteOutcome finish();

  db::Connection& connection() { return conn_; }

 private:
  struct From {
    std::string entry_date;
    std::int64_t seq = 0, created_at = 0, rowid = 0;
    auto operator<=>(const From&) const = default;
  };
  struct Pair {
    bool rebook_all = false;
    bool full = false;          // value the whole card again
    std::optional<From> from;   // else from this place on (the earliest change)
  };
  static void note_from(Pair& p, const From& f);
  using Key = std::tuple<std::string, std::string, std::string>;  // company, product, location
  db::Connection& conn_;
  std::map<Key, Pair> touched_;
  std::set<std::string> added_;
  std::vector<RevaluedRow> removed_;
  std::vector<std::string> added_order_;
  bool finished_ = false;
};

// ---- shared helpers of the stock writers (on the caller's connection) ----------

// NotFound unless the product is the company's.
void ensure_product_exists(db::Connection& conn, std::string_view company_id, std::string_view product_id);
// The company's default location, created when missing ("gest-default-" +
// company id, code PRINCIPALA, or PRINCIPALA-2, -3… when a location of the
// company already holds that code). Answers its id, which always names a row.
std::string ensure_default_gestiune(db::Connection& conn, std::string_view company_id);
std::string ensure_default_gestiune(db::Pool& pool, std::string_view company_id);
// Validation kForeignGestiune unless the location is the company's.
void ensure_gestiune_of_company(db::Connection& conn, std::string_view company_id, std::string_view gestiune_id);

// The series of the numbers given to a transfer and to a receipt or issue by
// hand written without a reference of their own.
inline constexpr const char* kTransferSeries = "TR";
inline constexpr const char* kManualSeries = "MAN";
// The company's next number of that kind, taken on the caller's transaction
// (a rollback gives it back); not found without the company, the refusal of
// an exhausted counter.
std::int64_t take_number(db::Connection& c, std::string_view company_id, db::DocumentCounter counter);

// The movement-date check: the trimmed date when it is a real calendar day,
// else Validation "Data mișcării invalidă: '{value}' — folosiți o dată
// calendaristică reală (AAAA-LL-ZZ)."
std::string checked_movement_date(std::string_view value);

// Text forms of the ledger: six or two decimals, cut (not rounded).
std::string qty_text(const Decimal& d);
std::string money_text(const Decimal& d);

// ---- the recording of one movement (manual receipts and issues, and any
// writer of a single plain row) -------------------------------------------------

enum class Dir { In, Out };

struct StockMovementInput {
  std::string company_id, product_id, entry_date, qty;
  std::optional<std::string> unit_cost, doc_type, doc_ref, gestiune_id;
  // A receipt's value as its document books it (a reception note line's
  // value at cost); none: r2(qty × unit cost as given). Not read from the bridge.
  std::optional<Decimal> stated_value;
  // A fixed id for the row (a reception note line's own); none: a new one. Not read from the bridge.
  std::optional<std::string> id;
  static StockMovementInput decode(const args::Json& v);
};

// The checks in order (product NotFound; "Cantitate invalida."; "Cantitatea
// trebuie sa fie > 0."; for receipts "Cost unitar invalid - folositi formatul
// 12.34." / "Costul unitar nu poate fi negativ."; the movement date; the
// location: given → of the company, else the default one), then add_row.
// Answers the row's id; the caller's finish() values it.
std::string record_movement(StockWrite& w, const StockMovementInput& in, Dir dir);
// The whole command in one transaction: record_movement + finish; answers the warning.
std::optional<std::string> record_movement(db::Pool& pool, const StockMovementInput& in, Dir dir);

}  // namespace tavorin::stock
