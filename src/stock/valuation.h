#pragma once
// The valuation of one product in one location: a pure function of its rows
// in ledger order. r2/r6 below are rounding to two/six decimals, half away
// from zero; Q, V are the quantity and value on hand (V always two decimals).
//
// Weighted average (CMP), with A the average:
//   receipt q at c: v = r2(q×c) (or the owner's value for a transfer receipt);
//     Q += q; V += v; A = r2(V/Q) when Q > 0, otherwise A stays.
//   issue q: overdrawn when q > Q;
//     Q after > 0: v = r2(q×A), never more than a non-negative V;
//     Q before > 0 and Q after ≤ 0: the issue takes all V, plus r2(shortfall×A);
//     Q before ≤ 0: v = r2(q×A).
//     V −= v (never reset: under negative stock the value follows the issues).
// FIFO/LIFO keep layers (qty, cost, value); issues take from the front (FIFO)
// or the back (LIFO): a piece that empties a layer takes the layer's whole
// remaining value, a smaller piece r2(t×cost). What no layer covers is a
// shortfall valued at the last receipt's cost; the next receipts cover the
// shortfall before they form a layer. Layers hold exactly V whenever they exist
// (a layer made when none is left takes the whole V after its receipt), so the
// issue that empties the stock takes all of V.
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
  std::optional<Decimal> fixed_value;  // a receipt valued by its owner (a transfer's)
};

struct ValuedStockRow {
  std::string id;
  Decimal qty, unit_cost, value, run_qty, run_value, fifo_remaining;
  bool is_out = false;
  bool overdrawn = false;
};

// The state on hand before the first of `rows` when they are the tail of a
// card (CMP only): quantity, value and average after the row before them.
struct CmpStart {
  Decimal qty, value, avg;
};

std::vector<ValuedStockRow> value_movements(const std::vector<LedgerMovement>& rows, Method method);
std::vector<ValuedStockRow> value_cmp_from(const std::vector<LedgerMovement>& rows, const CmpStart& start);

}  // namespace tavorin::stock
