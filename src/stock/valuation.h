#pragma once
// The valuation of one product in one location: a pure function of its rows
// in ledger order. r2/r6 below are rounding to two/six decimals, half away
// from zero; Q, V are the quantity and value on hand (V always two decimals).
//
// Weighted average (CMP): no rounded average is kept; an issue takes its
// share of the exact value and quantity on hand.
//   receipt q: v = its stated value r2(q×c as given), or r2(q×c), or the
//     owner's value for a transfer receipt; Q += q; V += v; the price of later
//     shortfalls becomes V/Q when Q > 0.
//   issue q: overdrawn when q > Q;
//     Q after > 0: v = r2(q×V/Q), never more than a non-negative V;
//     Q before > 0 and Q after ≤ 0: the issue takes all V, plus the shortfall
//       at r2(shortfall×V/Q);
//     Q before ≤ 0: v = r2(q×P), P the last price of a positive stock.
//     V −= v.
// FIFO/LIFO keep layers (qty, value); issues take from the front (FIFO) or
// the back (LIFO): a piece that empties a layer takes the layer's whole
// remaining value, a smaller piece its share r2(t×value/qty). What no layer
// covers is a shortfall valued at the last receipt's cost; the next receipts
// cover the shortfall before they form a layer. Layers hold exactly V
// whenever they exist (a layer made when none is left takes the whole V after
// its receipt), so the issue that empties the stock takes all of V.
// Under every method the receipt that covers a shortfall sets its price: the
// overdrawn issue is valued again at the covering receipt's cost (what it took
// in advance is corrected on its row and the running values after it), so a
// row that leaves no units on hand leaves no value either.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/decimal.h"

namespace tavorin::stock {

using support::Decimal;

enum class Method { Cmp, Fifo, Lifo };
// Exactly "FIFO" or "LIFO"; every other text is CMP.
Method method_of(std::string_view text);
const char* method_name(Method m);

struct LedgerMovement {
  std::string id;
  Decimal qty;
  Decimal unit_cost;  // receipts
  bool is_out = false;
  std::optional<Decimal> fixed_value;   // a receipt valued by its owner (a transfer's)
  std::optional<Decimal> stated_value;  // a receipt's exact value; unit_cost stays its display
};

struct ValuedStockRow {
  std::string id;
  Decimal qty, unit_cost, value, run_qty, run_value, fifo_remaining;
  bool is_out = false;
  bool overdrawn = false;
};

// The state on hand before the first of `rows` when they are the tail of a
// card (CMP only): quantity and value after the row before them, and the
// quantity and value of the last positive stock a receipt left (the price of
// a shortfall). The start must not be below zero: a shortfall before the tail
// is priced by the receipts in it, so such a card is valued from its start.
struct CmpStart {
  Decimal qty, value, price_qty, price_value;
};

std::vector<ValuedStockRow> value_movements(const std::vector<LedgerMovement>& rows, Method method);
std::vector<ValuedStockRow> value_cmp_from(const std::vector<LedgerMovement>& rows, const CmpStart& start);

}  // namespace tavorin::stock
