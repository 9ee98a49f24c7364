/*
 * Turns the lines of a document into checked, exact-decimal amounts. Typed lines are decoded from
 * JSON as doubles, checked, and only then converted to decimals, because the conversion would hide
 * a figure that is not finite or too large. Lines that are already exact join at the decimal
 * checks. The amounts are then computed in two passes: subtotals line by line, then VAT by group,
 * spread back over the lines. The functions that give the stored texts use the same rounding as
 * the amounts, so a stored row and its totals agree. Refusals leave as validation errors with
 * Romanian text for the user.
 */
#include "invoices/lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "error/app_error.h"
#include "support/fiscal_constants.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/text.h"
#include "support/entry_rules.h"

namespace tavorin::invoicing {

namespace {

// The comparison in rate_in_table is strict: 21.0005 counts as 21, while 21.001 does not.
const Decimal& rate_tolerance() {
  static const Decimal d = *Decimal::parse("0.001");
  return d;
}

// Replaces the first "{}" only and does not scan the inserted value, so a line name that itself
// contains "{}" is shown as typed.
std::string fill(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  auto at = out.find("{}");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace

CreateLineInput CreateLineInput::decode(const Json& v) {
  args::expect_object(v, "CreateLineInput");
  CreateLineInput l;
  l.name = args::field<std::string>(v, "name");
  l.description = args::field<std::optional<std::string>>(v, "description");
  l.quantity = args::field<double>(v, "quantity");
  l.unit = args::field<std::string>(v, "unit");
  l.unit_price = args::field<double>(v, "unitPrice");
  l.vat_rate = args::field<double>(v, "vatRate");
  l.vat_category = args::field<std::string>(v, "vatCategory");
  l.cpv_code = args::field<std::optional<std::string>>(v, "cpvCode");
  l.art331_code = args::field<std::optional<std::string>>(v, "art331Code");
  l.revenue_kind = args::field<std::optional<std::string>>(v, "revenueKind");
  l.product_id = args::field<std::optional<std::string>>(v, "productId");
  // A product id of blanks alone means no product. An id that is kept is not trimmed, and the
  // other optional texts stay as they came, even when empty.
  if (l.product_id && text::trim(*l.product_id).empty()) l.product_id.reset();
  return l;
}

DecimalLineInput DecimalLineInput::of(const CreateLineInput& l) {
  DecimalLineInput d;
  d.name = l.name;
  d.description = l.description;
  d.quantity = Decimal::from_double(l.quantity);
  d.unit = l.unit;
  d.unit_price = Decimal::from_double(l.unit_price);
  d.vat_rate = Decimal::from_double(l.vat_rate);
  d.vat_category = l.vat_category;
  d.cpv_code = l.cpv_code;
  d.art331_code = l.art331_code;
  d.revenue_kind = l.revenue_kind;
  d.product_id = l.product_id;
  return d;
}

bool is_vat_rate_blocked(std::string_view issue_date, double rate) {
  return is_vat_rate_blocked(issue_date, Decimal::from_double(rate));
}

bool is_vat_rate_blocked(std::string_view issue_date, const Decimal& rate) {
  const auto known = fiscal::known_vat_rate(rate, rate_tolerance());
  // The date rule is asked about the matched table rate, not the given one, so 19.0004 is judged
  // as 19. A rate that matches nothing is not blocked here; rate_in_table refuses it.
  return known && fiscal::vat_rate_withdrawn(issue_date, *known);
}

std::optional<std::string> vat_rate_refusal(std::string_view issue_date, double rate) {
  return vat_rate_refusal(issue_date, Decimal::from_double(rate));
}

std::optional<std::string> vat_rate_refusal(std::string_view issue_date, const Decimal& rate) {
  if (is_vat_rate_blocked(issue_date, rate))
    return fill("Cota TVA {}% nu mai este validă pentru facturi emise de la 01.08.2025 (Legea 141/2025) — folosiți "
                "21% sau 11%.",
                rate.normalized().to_string());
  const auto known = fiscal::known_vat_rate(rate, rate_tolerance());
  // An unknown rate gives no refusal, so a caller that needs the rate to be valid must also check
  // the table, as check_line does first.
  if (!known || !fiscal::vat_rate_not_yet_in_force(issue_date, *known)) return std::nullopt;
  // Ten characters keep the day of a longer timestamp: "2025-08-01T10:00" is shown as
  // "2025-08-01".
  return "Cota TVA " + std::to_string(*known) + "% nu este în vigoare la data " +
         std::string(issue_date.substr(0, 10)) + " — se aplică " + fiscal::vat_rate_window_text(*known) +
         " (Legea 141/2025).";
}

std::string shortest_double_text(double v) {
  // Fixed notation can run to more than 300 characters for the largest and the smallest doubles;
  // 512 holds any finite value.
  char buf[512];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (res.ec != std::errc()) return std::to_string(v);
  return std::string(buf, res.ptr);
}

namespace {

bool rate_in_table(const Decimal& r) {
  // Returning early keeps a huge rate out of the subtractions below. Negative rates within the
  // bound go on to the table and have to match an entry there like any other.
  if (r.abs() > Decimal::from_int(100)) return false;
  for (int t : fiscal::line_vat_rates())
    if ((r - Decimal::from_int(t)).abs() < rate_tolerance()) return true;
  return false;
}

// The caller chooses how the rate is shown: typed lines pass the double's own text, exact lines
// the normalized decimal.
[[noreturn]] void refuse_rate(std::string_view shown) {
  throw AppError::validation(fill("Cotă TVA invalidă: {}%. Valori permise: ", shown) + fiscal::line_vat_rates_text() +
                             ".");
}

// The rules of one line after its figures are decimals, in the order the
// amounts would need them.
void check_line(const DecimalLineInput& l, std::string_view issue_date) {
  // Table membership comes before the date rule, which lets unknown rates through. Zero quantities
  // and zero prices pass; only negative ones are refused.
  if (!rate_in_table(l.vat_rate)) refuse_rate(l.vat_rate.normalized().to_string());
  if (auto refusal = vat_rate_refusal(issue_date, l.vat_rate)) throw AppError::validation(*refusal);
  if (l.quantity.is_negative())
    throw AppError::validation(fill("Cantitate negativă pe linia '{}' — pentru corecții folosiți stornarea.", l.name));
  if (l.unit_price.is_negative())
    throw AppError::validation(
        fill("Preț unitar negativ pe linia '{}' — pentru corecții folosiți stornarea.", l.name));
}

// What the written invoice could not carry, refused while the document is typed.
template <class Line>
void check_item_texts(const std::vector<Line>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    entry::check_item_text(i + 1, lines[i].name, lines[i].description);
}

}  // namespace

void check_document_lines(const std::vector<CreateLineInput>& lines, std::string_view issue_date) {
  if (lines.empty()) throw AppError::validation(kNoLines);
  for (const auto& l : lines) {
    // Has to stand before any conversion to Decimal: NaN or infinity would read as 0 there and
    // could pass as a zero rate or price.
    if (!std::isfinite(l.quantity) || !std::isfinite(l.unit_price) || !std::isfinite(l.vat_rate))
      throw AppError::validation(fill("Valori numerice invalide pe linia '{}'.", l.name));
    // A figure too large for the books reads as zero: refuse it before it
    // passes as a zero rate, quantity or price.
    for (double v : {l.quantity, l.unit_price})
      if (std::abs(v) >= 1 && Decimal::from_double(v).is_zero())
        throw AppError::validation(fill("Valori prea mari pe linia '{}' — sumele depășesc domeniul permis.", l.name));
    // The rate as typed in the refusal (a rate too large for a decimal included).
    if (std::abs(l.vat_rate) > 100 || !rate_in_table(Decimal::from_double(l.vat_rate)))
      refuse_rate(shortest_double_text(l.vat_rate));
    // By now the conversion has lost nothing to overflow. This repeats the table check on the
    // decimal rate and adds the date and sign rules.
    check_line(DecimalLineInput::of(l), issue_date);
  }
  check_item_texts(lines);
}

void check_document_lines(const std::vector<DecimalLineInput>& lines, std::string_view issue_date) {
  if (lines.empty()) throw AppError::validation(kNoLines);
  for (const auto& l : lines) check_line(l, issue_date);
  check_item_texts(lines);
}

std::vector<DecimalLineInput> checked_decimal_lines(const std::vector<CreateLineInput>& lines,
                                                    std::string_view issue_date) {
  // The order matters: DecimalLineInput::of does not report a bad figure, so the typed lines must
  // pass before they are converted.
  check_document_lines(lines, issue_date);
  std::vector<DecimalLineInput> out;
  out.reserve(lines.size());
  for (const auto& l : lines) out.push_back(DecimalLineInput::of(l));
  return out;
}

Decimal effective_vat_rate(double rate, std::string_view vat_category) {
  return effective_vat_rate(Decimal::from_double(rate), vat_category);
}

Decimal effective_vat_rate(const Decimal& rate, std::string_view vat_category) {
  // The match is exact: "s" or "S " counts as a category without VAT and gives 0.
  return vat_category == "S" ? rate : Decimal{};
}

// For example, three lines of 0.12 at 21% have exact VAT of 0.0252 each, 0.0756 together, so the
// group owes 0.08. Rounded down they give 0.02 each, 0.06 in all, and two cents are missing. The
// rests are equal, so the first two lines get 0.03 and the last keeps 0.02. Rounding each line
// alone would have given 0.09.
std::vector<Decimal> spread_group_vat(const std::vector<VatShareInput>& lines) {
  const Decimal cent = *Decimal::parse("0.01");
  std::vector<Decimal> out(lines.size());
  // Groups in order of first appearance; members by input order.
  std::map<std::string, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < lines.size(); ++i) groups[lines[i].group].push_back(i);
  // Each group writes only to its own members' slots in the result, so the order in which groups
  // are visited does not affect it.
  for (const auto& [key, members] : groups) {
    Decimal base;
    for (auto i : members) base += lines[i].subtotal;
    // Work on magnitudes so that a credit note's shares are exactly the
    // negated shares of the invoice it reverses.
    const bool negative = base.is_negative();
    std::vector<Decimal> exact(members.size()), floor(members.size()), rest(members.size());
    Decimal floor_sum;
    Decimal exact_sum;
    for (std::size_t k = 0; k < members.size(); ++k) {
      const auto& l = lines[members[k]];
      Decimal e = (l.subtotal * l.rate).div100();
      if (negative) e = -e;
      exact[k] = e;
      exact_sum += e;
      // Down to whole cents (toward minus infinity, so a rest is never negative).
      Decimal f = e.truncate_dp(2);
      // Needed for a line whose sign is opposite to its group's: -0.025 truncates to -0.02, which
      // lies above it, and one cent less gives -0.03 with a rest of 0.005.
      if (f > e) f -= cent;
      floor[k] = f;
      rest[k] = e - f;
      floor_sum += f;
    }
    const Decimal group_vat = exact_sum.round_dp(2);
    // Never negative, since the floors are whole cents at or below the exact sum. Each rest is
    // under a cent, so at most one cent per member is missing and a single pass hands them all
    // out.
    Decimal missing = group_vat - floor_sum;
    std::vector<std::size_t> order(members.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    // The sort is stable so that equal rests keep input order and the same lines always give the
    // same shares.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rest[a] > rest[b]; });
    std::vector<Decimal> share = floor;
    for (auto k : order) {
      if (!(missing > Decimal{})) break;
      share[k] += cent;
      missing -= cent;
    }
    for (std::size_t k = 0; k < members.size(); ++k) out[members[k]] = negative ? -share[k] : share[k];
  }
  return out;
}

DocumentTotals compute_document_totals(const std::vector<CreateLineInput>& lines, std::string_view issue_date) {
  // The exact overload runs its own checks again, because it can also be called directly with
  // lines that never were doubles.
  return compute_document_totals(checked_decimal_lines(lines, issue_date), issue_date);
}

DocumentTotals compute_document_totals(const std::vector<DecimalLineInput>& lines, std::string_view issue_date) {
  check_document_lines(lines, issue_date);
  DocumentTotals doc;
  // Declared outside the try so that the handler can name the line being worked on.
  std::size_t at = 0;
  try {
    std::vector<VatShareInput> shares;
    shares.reserve(lines.size());
    std::vector<Decimal> subtotals;
    for (at = 0; at < lines.size(); ++at) {
      const auto& l = lines[at];
      // The amounts come from the values as stored, so that anything that
      // recomputes a line from its row (the document check, the XML reader)
      // finds the same subtotal.
      const Decimal q = stored_decimals_value(l.quantity);
      const Decimal p = stored_decimals_value(l.unit_price);
      const Decimal r = effective_vat_rate(l.vat_rate, l.vat_category);
      // Rounded before any VAT is taken: 3 at 0.125 is 0.375, so VAT is charged on 0.38.
      Decimal subtotal = (q * p).round_dp(2);
      // Check the line's own VAT fits before the group sums are made.
      (void)(subtotal * r).div100().round_dp(2);
      // Normalizing the rate puts 21.00 and 21 in the same group, "S|21". Lines of two categories
      // stay in separate groups even when both rates are 0.
      shares.push_back({subtotal, r, l.vat_category + "|" + r.normalized().to_string()});
      subtotals.push_back(subtotal);
    }
    // The loop left the index past the end. After the reset, an overflow while spreading is
    // reported with the first line's name instead of an empty one.
    at = 0;
    const std::vector<Decimal> vats = spread_group_vat(shares);
    Decimal sub_sum, vat_sum;
    for (at = 0; at < lines.size(); ++at) {
      LineTotals t;
      t.id = new_id();
      t.subtotal = subtotals[at].to_string();
      t.vat = vats[at].to_string();
      t.total = (subtotals[at] + vats[at]).to_string();
      sub_sum += subtotals[at];
      vat_sum += vats[at];
      doc.lines.push_back(std::move(t));
    }
    doc.subtotal = sub_sum.round_dp(2).to_string();
    doc.vat = vat_sum.round_dp(2).to_string();
    // Built from the sums of already rounded line amounts, so the document total equals both its
    // subtotal plus VAT and the sum of the line totals.
    doc.total = (sub_sum + vat_sum).round_dp(2).to_string();
  } catch (const support::DecimalOverflow&) {
    // The index equals the line count when the closing document sums overflow; the name is then
    // left empty.
    const std::string name = at < lines.size() ? lines[at].name : std::string();
    throw AppError::validation(fill("Valori prea mari pe linia '{}' — sumele depășesc domeniul permis.", name));
  }
  return doc;
}

// Without trailing zeros first, so a source's "10.50" is stored as a typed
// 10.5 is ("10.5"); a typed double has none to drop.
Decimal stored_decimals_value(const Decimal& quantity_or_price) {
  // Rounding example: 12.3456785 becomes 12.345679.
  return quantity_or_price.normalized().round_dp(kStoredDecimals);
}

Decimal stored_quantity_value(double quantity) { return stored_decimals_value(Decimal::from_double(quantity)); }

Decimal stored_unit_price_value(double unit_price) { return stored_decimals_value(Decimal::from_double(unit_price)); }

std::string stored_quantity(double quantity) { return stored_quantity_value(quantity).to_string(); }

std::string stored_unit_price(double unit_price) { return stored_unit_price_value(unit_price).to_string(); }

std::string stored_vat_rate(double rate, std::string_view vat_category) {
  return stored_vat_rate(Decimal::from_double(rate), vat_category);
}

std::string stored_vat_rate(const Decimal& rate, std::string_view vat_category) {
  // Follows the same "S" rule as effective_vat_rate, so a rate typed on a line of another category
  // is neither charged nor stored.
  return vat_category == "S" ? rate.normalized().round_dp(2).to_string() : "0";
}

}  // namespace tavorin::invoicing
