#pragma once
// The SQL of the stock tables: stock_ledger, gestiune, stock_transfers,
// stock_movements / stock_movement_lines, and the stock columns of products.
// Every function runs on the connection it is given (the caller's
// transaction for writes).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"

namespace tavorin::stock::store {

// ---- stock_ledger ----------------------------------------------------------------

struct LedgerRow {
  std::int64_t rowid = 0;
  std::string id, company_id, product_id;
  std::optional<std::string> gestiune_id;
  std::string entry_date;
  std::int64_t seq = 0, created_at = 0;
  std::string direction, qty, unit_cost, value, run_qty, run_value, fifo_remaining;
  std::optional<std::string> doc_type, doc_ref, source_type, source_id;
  std::optional<std::string> stated_value;  // a receipt's exact value (two decimals); none: qty × unit_cost
};

struct InsertRow {
  std::string id, company_id, product_id, gestiune_id, entry_date, direction, qty, unit_cost, value;
  std::optional<std::string> doc_type, doc_ref;
  std::string source_type;
  std::optional<std::string> source_id, notes, aviz_id, stated_value;
  std::int64_t created_at = 0;
};
// Answers the new row's rowid.
std::int64_t insert_ledger_row(db::Connection& c, const InsertRow& r);
// The row with its running figures already valued (a card's first row).
void insert_valued_row(db::Connection& c, const InsertRow& r, const std::string& run_qty,
                       const std::string& run_value, const std::string& fifo_remaining);
// Whether the product has any stock row of the company.
bool has_rows(db::Connection& c, std::string_view company_id, std::string_view product_id);

// A row's place in the ledger order.
struct OrderKey {
  std::string entry_date;
  std::int64_t seq = 0, created_at = 0, rowid = 0;
  auto operator<=>(const OrderKey&) const = default;
};
inline OrderKey key_of(const LedgerRow& r) { return {r.entry_date, r.seq, r.created_at, r.rowid}; }
// The rows of the pair from that place on (it included), in ledger order.
std::vector<LedgerRow> pair_rows_from(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                      std::string_view gestiune_id, const OrderKey& from);
// The last row of the pair before that place.
std::optional<LedgerRow> row_before(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                    std::string_view gestiune_id, const OrderKey& from);
// (run_qty, run_value) of the last receipt before that place that left a
// quantity above zero: where the average on hand was last set.
std::optional<std::pair<std::string, std::string>> last_positive_receipt_before(db::Connection& c,
                                                                                std::string_view company_id,
                                                                                std::string_view product_id,
                                                                                std::string_view gestiune_id,
                                                                                const OrderKey& from);
// Whether a row before that place left the quantity below zero.
bool negative_before(db::Connection& c, std::string_view company_id, std::string_view product_id,
                     std::string_view gestiune_id, const OrderKey& from);

// The rows of one (product, location) in ledger order.
std::vector<LedgerRow> pair_rows(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                 std::string_view gestiune_id);
std::vector<LedgerRow> rows_by_doc_ref(db::Connection& c, std::string_view company_id, std::string_view doc_ref);
std::optional<LedgerRow> row_by_id(db::Connection& c, std::string_view company_id, std::string_view id);
void delete_ledger_row(db::Connection& c, std::string_view company_id, std::string_view id);
void update_row_figures(db::Connection& c, std::string_view id, const std::string& unit_cost,
                        const std::string& value, const std::string& run_qty, const std::string& run_value,
                        const std::string& fifo_remaining);
// The receipt of a transfer: its value and unit cost as its owner sets them.
// A receipt's unit cost and stated value (none: qty × unit cost), the figures left to the next pass.
void set_receipt_cost(db::Connection& c, std::string_view id, const std::string& unit_cost,
                      const std::optional<std::string>& stated_value);
void set_row_value(db::Connection& c, std::string_view id, const std::string& unit_cost, const std::string& value);
// The receipt row of a transfer (IN, doc_type TRANSFER, that doc_ref).
std::optional<LedgerRow> transfer_receipt(db::Connection& c, std::string_view company_id, std::string_view doc_ref);
// The distinct locations of the product's rows (rows without one excluded).
std::vector<std::string> product_locations(db::Connection& c, std::string_view company_id,
                                           std::string_view product_id);
// (run_qty, run_value) of the last row of the pair, none when it has no row.
std::optional<std::pair<std::string, std::string>> last_figures(db::Connection& c, std::string_view company_id,
                                                                std::string_view product_id,
                                                                std::string_view gestiune_id);
// (run_qty, run_value) of every row without a location (older data): each counts as a last row.
std::vector<std::pair<std::string, std::string>> unlocated_figures(db::Connection& c, std::string_view company_id,
                                                                   std::string_view product_id);
// The running quantities of the pair from the position of a new row dated
// `date` on: the last run_qty at or before the date (none without such row),
// then every run_qty of rows dated after it.
std::pair<std::optional<std::string>, std::vector<std::string>> run_qty_from(db::Connection& c,
                                                                             std::string_view company_id,
                                                                             std::string_view product_id,
                                                                             std::string_view gestiune_id,
                                                                             std::string_view date);
// The doc_refs of rows a transfer wrote (marked by their source) without their
// stock_transfers row.
std::vector<std::string> orphan_transfer_refs(db::Connection& c, std::string_view company_id);

struct LedgerView {
  std::string id, entry_date, direction, qty, unit_cost, value, run_qty, run_value;
  std::optional<std::string> doc_type, doc_ref, gestiune_id, source_type, source_id, notes;
  // The row's place in the card's order, after its date.
  std::int64_t seq = 0, created_at = 0, rowid = 0;
};
std::vector<LedgerView> ledger_view(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                    const std::optional<std::string>& gestiune_id);
// The card's rows in ledger order from the `offset`-th (0 the first) on, at
// most `limit` of them: one location's, or those of every location (and the
// rows kept without one) when none is given.
std::vector<LedgerView> ledger_page(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                    const std::optional<std::string>& gestiune_id, std::int64_t offset,
                                    std::int64_t limit);
// Each row of the card's direction, quantity and value, in no order: what the
// card's totals add up.
void for_each_ledger_amount(db::Connection& c, std::string_view company_id, std::string_view product_id,
                            const std::optional<std::string>& gestiune_id,
                            const std::function<void(std::string_view, std::string_view, std::string_view)>& fn);
// The card's totals as its sums keep them beside its rows: the rows, and what
// came in and went out (quantities in millionths, values in bani). Of one
// location, or of every location and the rows kept without one. None when a
// row counts a figure the sums cannot stand for: the card then adds its rows.
struct CardSums {
  std::int64_t rows = 0, in_qty = 0, in_value = 0, out_qty = 0, out_value = 0;
};
std::optional<CardSums> card_sums(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                  const std::optional<std::string>& gestiune_id);
// The locations the product has rows in, from the card's sums, in id order.
std::vector<std::string> card_locations(db::Connection& c, std::string_view company_id, std::string_view product_id);
// The running figures (run_qty, run_value) of the location's last row before
// `at` in ledger order; none when it has no row before it.
std::optional<std::pair<std::string, std::string>> figures_before(db::Connection& c, std::string_view company_id,
                                                                  std::string_view product_id,
                                                                  std::string_view gestiune_id, const LedgerView& at);
// The running figures of every row kept without a location before `at`.
std::vector<std::pair<std::string, std::string>> unlocated_figures_before(db::Connection& c,
                                                                          std::string_view company_id,
                                                                          std::string_view product_id,
                                                                          const LedgerView& at);

// ---- gestiune ------------------------------------------------------------------------

struct Gestiune {
  std::string id, company_id, cod, denumire, tip, metoda_evaluare, cont_stoc;
  std::optional<std::string> adresa;
  std::int64_t dispersata_teritorial = 0, is_default = 0, activ = 1, created_at = 0;
};
Json gestiune_json(const Gestiune& g);

std::optional<std::string> default_gestiune_id(db::Connection& c, std::string_view company_id);
bool gestiune_id_exists(db::Connection& c, std::string_view id);
bool gestiune_of_company(db::Connection& c, std::string_view company_id, std::string_view id);
bool gestiune_code_taken(db::Connection& c, std::string_view company_id, std::string_view cod);
// INSERT OR IGNORE of the default location with that code; answers whether a row went in.
bool insert_default_gestiune(db::Connection& c, std::string_view company_id, std::string_view cod,
                             std::int64_t now);
std::vector<Gestiune> list_gestiuni(db::Connection& c, std::string_view company_id);
std::optional<Gestiune> load_gestiune(db::Connection& c, std::string_view id, std::string_view company_id);
// Throws db::Error (UNIQUE in its message for a taken code).
void insert_gestiune(db::Connection& c, const Gestiune& g);
void update_gestiune(db::Connection& c, const Gestiune& g);
std::int64_t count_gestiune_rows(db::Connection& c, std::string_view company_id, std::string_view id);
void delete_gestiune(db::Connection& c, std::string_view company_id, std::string_view id);

// ---- stock_transfers -------------------------------------------------------------------

struct Transfer {
  std::string id, company_id, product_id, from_gestiune_id, to_gestiune_id, transfer_date, qty, unit_cost, value;
  std::optional<std::string> transfer_ref, notes;
  std::int64_t created_at = 0;
};
Json transfer_json(const Transfer& t);
void insert_transfer(db::Connection& c, const Transfer& t);
void set_transfer_figures(db::Connection& c, std::string_view company_id, std::string_view id,
                          const std::string& unit_cost, const std::string& value);
std::vector<Transfer> list_transfers(db::Connection& c, std::string_view company_id);
std::optional<Transfer> get_transfer(db::Connection& c, std::string_view company_id, std::string_view id);

// ---- stock_movements (the audit-file documents) ------------------------------------------

struct MovementLine {
  std::string id, movement_id;
  std::int64_t line_number = 1;
  std::optional<std::string> product_id;
  std::string product_code, account_id, customer_id, supplier_id, quantity, unit_of_measure, uom_conv_factor,
      book_value, movement_subtype;
  std::optional<std::string> comments;
};
struct Movement {
  std::string id, company_id, movement_ref, movement_date, posting_date, movement_type, direction;
  std::optional<std::string> document_type, document_number, source_type, source_id, notes;
  std::int64_t created_at = 0, updated_at = 0;
  std::vector<MovementLine> lines;
};
Json movement_json(const Movement& m);
bool movement_ref_taken(db::Connection& c, std::string_view company_id, std::string_view ref);
// Throws db::Error (UNIQUE in its message for a taken reference).
void insert_movement(db::Connection& c, const Movement& m);
void insert_movement_line(db::Connection& c, const MovementLine& l);
std::optional<Movement> load_movement(db::Connection& c, std::string_view id);  // with its lines
std::vector<Movement> list_movements(db::Connection& c, std::string_view company_id, std::string_view from,
                                     std::string_view to);
int delete_movement(db::Connection& c, std::string_view id, std::string_view company_id);

}  // namespace tavorin::stock::store
