#pragma once
// The SQL of stock-taking. Writes take the caller's connection, which is
// inside the command's transaction.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite.h"
#include "inventory/inventory.h"
#include "support/decimal.h"

namespace tavorin::inventory::store {

std::optional<InventorySession> find_session(db::Connection& c, std::string_view id, std::string_view company_id);
std::vector<InventorySession> list_sessions(db::Connection& c, std::string_view company_id,
                                            std::optional<std::int64_t> fiscal_year);
void insert_session(db::Connection& c, const InventorySession& s);
void delete_session(db::Connection& c, std::string_view id, std::string_view company_id);
// DRAFT (anything but FINALIZED) to FINALIZED; answers the rows changed.
// The number a count takes when its differences go into stock.
void set_session_number(db::Connection& c, std::string_view id, std::string_view company_id, std::string_view series,
                        std::int64_t number);
int finalize_session(db::Connection& c, std::string_view id, std::string_view company_id, std::int64_t now);

// The id of the company's stock location named by id or by code.
std::optional<std::string> find_gestiune(db::Connection& c, std::string_view company_id, std::string_view id_or_code);

// A product's book position at a date: the running figures of its last stock
// row on or before the date, per location, summed over the locations asked.
struct BookPosition {
  std::string product_id, name, unit, stock_account;
  std::string qty, value;  // summed, as exact decimal texts
};
// Active goods of the company with their position at `date` in `gestiune_id`
// (all locations when none), ordered by name.
std::vector<BookPosition> book_positions(db::Connection& c, std::string_view company_id,
                                         const std::optional<std::string>& gestiune_id, std::string_view date);

// The company's locations holding the product at `date` (quantity above
// zero on their last row on or before it), largest quantity first, then by id.
std::vector<std::pair<std::string, support::Decimal>> locations_holding(db::Connection& c,
                                                                       std::string_view company_id,
                                                                       std::string_view product_id,
                                                                       std::string_view date);

std::vector<InventoryLine> session_lines(db::Connection& c, std::string_view session_id);
std::optional<InventoryLine> find_line(db::Connection& c, std::string_view line_id);
std::optional<InventoryLine> find_session_line(db::Connection& c, std::string_view line_id,
                                               std::string_view session_id);
void delete_session_lines(db::Connection& c, std::string_view session_id);
void insert_line(db::Connection& c, const InventoryLine& l);
struct CountedUpdate {
  std::string qty_faptic, value_inventar, diff_value;
  OptText diff_cause;
  bool imputable = false;
};
void update_line_counted(db::Connection& c, std::string_view line_id, std::string_view session_id,
                         const CountedUpdate& u, std::int64_t now);

// The value the posting gave a line's difference, written back on the line
// and on the session's register row of that recap text.
void set_line_difference(db::Connection& c, std::string_view line_id, std::string_view session_id,
                         const std::string& value_inventar, const std::string& diff_value);
void set_register_difference(db::Connection& c, std::string_view company_id, std::string_view session_id,
                             std::string_view recap_text, const std::string& value_inventar,
                             const std::string& diff_value);

bool session_has_stock_row(db::Connection& c, std::string_view company_id, std::string_view session_id,
                           std::string_view product_id);
// Per product, the signed value of the session's stock rows as the engine
// valued them: receipts add, issues subtract.
std::map<std::string, support::Decimal> session_stock_values(db::Connection& c, std::string_view company_id,
                                                             std::string_view session_id);

std::int64_t max_register_seq(db::Connection& c, std::string_view company_id, std::int64_t fiscal_year);
void insert_register_entry(db::Connection& c, const RegistruInventarEntry& e);
std::vector<RegistruInventarEntry> list_register(db::Connection& c, std::string_view company_id,
                                                 std::int64_t fiscal_year);

}  // namespace tavorin::inventory::store
