/*
 * Parses the JSON text of a template into lines to invoice and lines left out, and converts the
 * former into invoice input. The VAT rate alone decides whether a line is kept; other fields fall
 * back to defaults. Nothing is thrown for a bad text or rate: the shape and the dropped list carry
 * the outcome, and the caller must look at them.
 */
#include "contracts/template_lines.h"

#include <nlohmann/json.hpp>

#include "support/fiscal_constants.h"

namespace tavorin::contracts {

namespace {

using support::Decimal;
using J = nlohmann::json;

// Amounts may be written as numbers or as text; booleans, null, arrays and objects give no value.
std::optional<Decimal> decimal_of(const J& v) {
  if (v.is_string()) return Decimal::parse(v.get<std::string>());
  if (v.is_number()) return Decimal::from_double(v.get<double>());
  return std::nullopt;
}

bool allowed_rate(std::int64_t r) {
  for (int a : fiscal::line_vat_rates())
    if (a == r) return true;
  return false;
}

// The rate, or why the line is dropped.
std::optional<Decimal> rate_of(const J& o, DroppedLine& d) {
  const auto it = o.find("vatRate");
  if (it == o.end() || it->is_null()) {
    d.why = DroppedLine::Why::MissingRate;
    return std::nullopt;
  }
  if (it->is_string()) {
    d.rate_text = it->get<std::string>();
    const auto parsed = Decimal::parse(d.rate_text);
    if (!parsed) {
      d.why = DroppedLine::Why::UnreadableRate;
      return std::nullopt;
    }
    // The rounded rate is what gets compared, while the parsed one is returned: "21.00" is matched
    // as 21. The limit of 1000 comes before the cast, because converting a double too large for
    // int64 is undefined.
    const Decimal whole = parsed->round_dp(0);
    if (whole.abs() <= Decimal::from_int(1000) && allowed_rate(static_cast<std::int64_t>(whole.to_double())))
      return *parsed;
    d.why = DroppedLine::Why::RefusedRate;
    return std::nullopt;
  }
  d.rate_text = it->dump();
  // The parser stores integers from zero up as unsigned and negative ones as signed, and
  // is_number_integer is true for both, so unsigned is tested first. A number with a fraction
  // part, even 19.0, matches neither branch and ends as RefusedRate.
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    if (u <= 1000 && allowed_rate(static_cast<std::int64_t>(u))) return Decimal::from_int(static_cast<std::int64_t>(u));
  } else if (it->is_number_integer()) {
    const auto i = it->get<std::int64_t>();
    if (allowed_rate(i)) return Decimal::from_int(i);
  }
  d.why = it->is_number() ? DroppedLine::Why::RefusedRate : DroppedLine::Why::UnreadableRate;
  return std::nullopt;
}

}  // namespace

TemplateLines read_template_lines(std::string_view lines_json) {
  TemplateLines out;
  // The last argument turns parse exceptions off; a broken text comes back as a discarded value
  // instead.
  J arr = J::parse(lines_json.begin(), lines_json.end(), nullptr, false);
  if (arr.is_discarded()) {
    out.shape = TemplateLines::Shape::NotJson;
    return out;
  }
  if (!arr.is_array()) {
    out.shape = TemplateLines::Shape::NotArray;
    return out;
  }
  if (arr.empty()) {
    out.shape = TemplateLines::Shape::Empty;
    return out;
  }
  static const J kNoKeys = J::object();
  std::size_t position = 0;
  for (const auto& el : arr) {
    ++position;
    const J& o = el.is_object() ? el : kNoKeys;
    auto text_of = [&](const char* key) -> std::optional<std::string> {
      const auto it = o.find(key);
      if (it != o.end() && it->is_string()) return it->get<std::string>();
      return std::nullopt;
    };
    // A missing key, null or unreadable text all take the fallback.
    auto amount_of = [&](const char* key, Decimal fallback) {
      const auto it = o.find(key);
      return it == o.end() ? fallback : decimal_of(*it).value_or(fallback);
    };
    DroppedLine d;
    d.position = position;
    const auto rate = rate_of(o, d);
    if (!rate) {
      out.dropped.push_back(std::move(d));
      continue;
    }
    TemplateLine l;
    l.description = text_of("description");
    // The name falls back to the description and then to "Servicii". An empty text is still a
    // text, so it is kept as it is.
    l.name = text_of("name").value_or(l.description.value_or("Servicii"));
    l.unit = text_of("unit").value_or("BUC");
    l.category = text_of("vatCategory").value_or("S");
    l.quantity = amount_of("quantity", Decimal::from_int(1));
    l.unit_price = amount_of("unitPrice", Decimal{});
    l.rate = *rate;
    out.kept.push_back(std::move(l));
  }
  return out;
}

// Meant for the kept lines, in their order. The amounts stay Decimal up to this point and become
// doubles only for the invoice input.
std::vector<invoicing::CreateLineInput> template_line_inputs(const std::vector<TemplateLine>& lines) {
  std::vector<invoicing::CreateLineInput> inputs;
  inputs.reserve(lines.size());
  for (const auto& l : lines) {
    invoicing::CreateLineInput in;
    in.name = l.name;
    in.description = l.description;
    in.quantity = l.quantity.to_double();
    in.unit = l.unit;
    in.unit_price = l.unit_price.to_double();
    in.vat_rate = l.rate.to_double();
    in.vat_category = l.category;
    inputs.push_back(std::move(in));
  }
  return inputs;
}

}  // namespace tavorin::contracts
