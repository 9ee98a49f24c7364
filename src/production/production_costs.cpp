/*
 * Computes the rounded figures of a production run without state or I/O. line_requirement rounds a
 * quantity before anything else uses it, so the component totals and the material estimate start
 * from the same quantities. The absorbed overhead from compute_overhead_absorption has the form
 * order_costs takes as an argument.
 */
#include "production/production_costs.h"

#include "support/text.h"

namespace tavorin::production {

Decimal round2(const Decimal& v) { return v.round_dp(2); }

std::optional<Decimal> parse_entry(std::string_view text) { return Decimal::parse(text::trim(text)); }

std::optional<Decimal> parse_optional_decimal_or_zero(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return support::parse_decimal_or_zero(*text);
}

Absorption compute_overhead_absorption(const Decimal& overhead_cost, const std::optional<Decimal>& overhead_fixed,
                                       const std::optional<Decimal>& overhead_variable,
                                       const std::optional<Decimal>& normal_capacity_qty, const Decimal& qty_produced) {
  const Decimal variable = overhead_variable.value_or(Decimal());
  if (overhead_fixed) {
    // A missing, zero or negative capacity gives no usable divisor, so the fixed part is then
    // absorbed whole. With fixed 1000, variable 200, capacity 100 and 80 produced, the ratio is
    // 0.8, absorbed is 800 + 200 = 1000 and unabsorbed is 200.
    if (normal_capacity_qty && *normal_capacity_qty > Decimal()) {
      Decimal ratio = qty_produced / *normal_capacity_qty;
      if (ratio > Decimal::from_int(1)) ratio = Decimal::from_int(1);
      const Decimal fixed_part = round2(*overhead_fixed * ratio);
      return {round2(fixed_part + variable), round2(*overhead_fixed - fixed_part)};
    }
    return {round2(*overhead_fixed + variable), Decimal()};
  }
  if (overhead_variable) return {round2(*overhead_variable), Decimal()};
  return {overhead_cost, Decimal()};
}

Decimal line_requirement(std::string_view line_qty, const Decimal& scale) {
  return round2(support::parse_decimal_or_zero(line_qty) * scale);
}

std::map<std::string, Decimal> component_requirements(const std::vector<LineQty>& lines, const Decimal& scale) {
  std::map<std::string, Decimal> out;
  for (const auto& l : lines) out[l.component_product_id] += line_requirement(l.qty, scale);
  return out;
}

OrderCosts order_costs(const Decimal& material, const Decimal& labour, const Decimal& absorbed, const Decimal& qty) {
  OrderCosts c;
  c.full_cost = round2(material + labour + absorbed);
  if (!qty.is_zero()) {
    c.full_unit_cost = Decimal::divide(c.full_cost, qty, 2);
    c.unit_cost = Decimal::divide(material, qty, 2);
  }
  return c;
}

Decimal estimated_material(const std::vector<PricedLine>& lines, const Decimal& scale) {
  Decimal total;
  // Rounding happens twice: quantity 1.255 at scale 1 becomes 1.26, and at price 3.33 the 4.1958
  // is added as 4.20.
  for (const auto& l : lines) total += round2(line_requirement(l.qty, scale) * l.price);
  return total;
}

}  // namespace tavorin::production
