#pragma once
// The figures of a production run as pure functions of the entered and stored
// decimals: the reading of optional entries, the absorption of overhead on the
// normal capacity (IAS 2), the component requirements and the order's costs.
// "Rounded" is two decimals, half away from zero; quantities are written with
// six decimals and amounts with two, further digits cut.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/decimal.h"

namespace tavorin::production {

using support::Decimal;

Decimal round2(const Decimal& v);

// Absent stays absent; present text is trimmed and read, 0 when it is not a decimal.
std::optional<Decimal> parse_optional_decimal_or_zero(const std::optional<std::string>& text);
// Trimmed and read strictly; none when the text is not a decimal.
std::optional<Decimal> parse_entry(std::string_view text);

struct Absorption {
  Decimal absorbed, unabsorbed;
};
// The fixed part scaled by the use of capacity (never above the whole), the
// variable part absorbed whole; the total overhead only when neither part is
// given (then exactly as passed, not rounded).
Absorption compute_overhead_absorption(const Decimal& overhead_cost, const std::optional<Decimal>& overhead_fixed,
                                       const std::optional<Decimal>& overhead_variable,
                                       const std::optional<Decimal>& normal_capacity_qty, const Decimal& qty_produced);

struct LineQty {
  std::string component_product_id;
  std::string qty;  // as stored
};
// One line's requirement: its quantity (0 when not a decimal) × scale, rounded.
Decimal line_requirement(std::string_view line_qty, const Decimal& scale);
// The requirement per component (by id, byte order), lines of a component summed.
std::map<std::string, Decimal> component_requirements(const std::vector<LineQty>& lines, const Decimal& scale);

struct OrderCosts {
  Decimal full_cost, full_unit_cost, unit_cost;
};
// full = rounded(material + labour + absorbed); both unit costs rounded over qty (0 for qty 0).
OrderCosts order_costs(const Decimal& material, const Decimal& labour, const Decimal& absorbed, const Decimal& qty);

// The planning estimate's material: each line's rounded quantity × its price, rounded, summed.
struct PricedLine {
  std::string qty;  // as stored
  Decimal price;
};
Decimal estimated_material(const std::vector<PricedLine>& lines, const Decimal& scale);

}  // namespace tavorin::production
