#pragma once
// The figures of a stock-taking, as pure functions of the stored texts:
// counted values and differences of a line, the inventory register's rows of
// a session, and the lines of the session's ledger note.
//
// Quantities are written with six decimals and money with two; a value is
// rounded half away from zero where a rule says so and only then written,
// further digits are cut off.
#include <string>
#include <string_view>
#include <vector>

#include "inventory/inventory.h"
#include "ledger/posting.h"
#include "stock/stock_write.h"
#include "support/decimal.h"

namespace tavorin::inventory {

using support::Decimal;

// A stored decimal text, trimmed; 0 for a text that is not a decimal.
inline Decimal stored_decimal(std::string_view text) { return support::parse_decimal_or_zero(text); }
// Six decimals for quantities and two for money, cut, as the stock ledger writes them.
using stock::money_text;
using stock::qty_text;
Decimal round_money(const Decimal& v);  // two decimals, half away from zero

struct LineValues {
  Decimal book_value, counted_value, difference;
};
// The book value is the stock ledger's value on hand (given). The difference
// is what the stock engine will give the row of the difference: a shortage
// its share of the value on hand, r2(missing × book value ÷ book quantity), a
// surplus r2(surplus × price); counted value = book value + difference. The
// posting writes the engine's own value back (set_posted_difference).
LineValues line_values(const Decimal& book_qty, const Decimal& counted_qty, const Decimal& unit_price,
                       const Decimal& book_value);

// One register row of a session: the lines of one account code (exact text),
// their summed values, and the cause of the last line (in line order) that
// has a non-empty one. Groups come in ascending bytewise order of the code.
struct RegisterGroup {
  std::string account_code;
  Decimal book_value, counted_value, difference;
  std::string cause;
};
std::vector<RegisterGroup> register_groups(const std::vector<InventoryLine>& lines);

// "Stoc ct. {account} (inventariere {reference date})"
std::string recap_text(std::string_view account_code, std::string_view reference_date);

// The net change of one stock account in the session's note.
struct AccountChange {
  std::string account_code;
  Decimal amount;  // signed: below zero a shortage, above a surplus
  std::string counter_account = "607";  // the stock account's expense (601 for 301, 711 for 345)
};
// The note's lines: one per account (shortage on the credit side, surplus
// and zero on the debit side), then for each counter account, in the order
// first named, the counterpart of the difference between the credited total
// S and the debited total P of its accounts. When S = P > 0 the counterpart
// is two lines, one per side, since every ledger line carries one side only.
// Empty when there is no account.
std::vector<ledger::GlPostingLine> inventory_note_lines(const std::vector<AccountChange>& changes);

}  // namespace tavorin::inventory
