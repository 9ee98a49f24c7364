#pragma once
// The rules every document line (invoice, order, quote) passes before it is
// stored, and the exact-decimal amounts of lines and documents. Plain values
// in, plain values out: nothing here reads or writes the database.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/decimal.h"

namespace tavorin::invoicing {

using Json = nlohmann::ordered_json;
using support::Decimal;

// One document line as the page sends it. Numbers arrive as doubles.
struct CreateLineInput {
  std::string name;
  std::optional<std::string> description;
  double quantity = 0;
  std::string unit;
  double unit_price = 0;
  double vat_rate = 0;
  std::string vat_category;
  std::optional<std::string> cpv_code;
  std::optional<std::string> art331_code;
  std::optional<std::string> revenue_kind;
  // The catalogue product the line sells, when it was picked from the catalogue.
  std::optional<std::string> product_id;

  // Required keys in the order above; unknown keys ignored; optional keys may
  // be absent or null. args::DecodeError naming the field otherwise.
  static CreateLineInput decode(const Json& v);
};

// One document line whose figures are exact decimals: lines read from another
// program's files, whose quantities and prices reach the stored row exactly as
// the source wrote them (a double would change 12345678901.123456).
struct DecimalLineInput {
  std::string name;
  std::optional<std::string> description;
  Decimal quantity;
  std::string unit;
  Decimal unit_price;
  Decimal vat_rate;
  std::string vat_category;
  std::optional<std::string> cpv_code;
  std::optional<std::string> art331_code;
  std::optional<std::string> revenue_kind;
  std::optional<std::string> product_id;

  // A typed line's figures as decimals (Decimal::from_double). Check the typed
  // lines first: a figure that is not finite or too large reads as 0 here.
  static DecimalLineInput of(const CreateLineInput& l);
};

struct LineTotals {
  std::string id;  // a new time-ordered id: the id of the stored line
  std::string subtotal, vat, total;
};

struct DocumentTotals {
  std::string subtotal, vat, total;
  std::vector<LineTotals> lines;  // one per input line, in input order
};

inline constexpr const char* kNoLines = "Factura trebuie să aibă cel puțin o linie.";

// True when the VAT rate may no longer be used on a document of that issue
// date: a known rate (within 0.001) that the dated rate table has withdrawn by
// then, 19 % and 5 % from 2025-08-01, 9 % from 2026-08-01. Dates compare as
// text, byte by byte.
bool is_vat_rate_blocked(std::string_view issue_date, double rate);
bool is_vat_rate_blocked(std::string_view issue_date, const Decimal& rate);

// The refusal of a known rate (within 0.001) the dated rate table does not
// allow on `issue_date`, none when it may be used: the blocked-rate text for a
// withdrawn rate, and for one not yet in force "Cota TVA {}% nu este în vigoare
// la data {date} — se aplică {window} (Legea 141/2025)." A date shorter than
// a whole day names none: only the withdrawn rule applies to it.
std::optional<std::string> vat_rate_refusal(std::string_view issue_date, double rate);
std::optional<std::string> vat_rate_refusal(std::string_view issue_date, const Decimal& rate);

// The checks alone, in the order the amounts would need them; AppError
// Validation with the first failure of the first failing line.
void check_document_lines(const std::vector<CreateLineInput>& lines, std::string_view issue_date);
// The same rules for exact lines (a decimal is always finite and in range).
void check_document_lines(const std::vector<DecimalLineInput>& lines, std::string_view issue_date);

// The typed lines checked as above, then as exact lines.
std::vector<DecimalLineInput> checked_decimal_lines(const std::vector<CreateLineInput>& lines,
                                                    std::string_view issue_date);

// Checks the lines, then computes their amounts and the document's. The VAT
// of each (category, rate) group is the group's base times the rate, rounded
// once; it is spread over the group's lines by largest remainder, so the lines
// add up exactly to the group and each stays within 0.01 of its own rounded
// value. A group of one line is that line's rounded VAT.
DocumentTotals compute_document_totals(const std::vector<CreateLineInput>& lines, std::string_view issue_date);
DocumentTotals compute_document_totals(const std::vector<DecimalLineInput>& lines, std::string_view issue_date);

// One line of a group whose VAT is spread: its rounded subtotal and rate.
struct VatShareInput {
  Decimal subtotal;
  Decimal rate;  // percent; 0 for a category without VAT
  std::string group;  // lines of the same group share the rounded group VAT
};
// The VAT of every line, in input order, by the group rule above. Sign
// symmetric: negated subtotals give exactly the negated shares.
std::vector<Decimal> spread_group_vat(const std::vector<VatShareInput>& lines);

// The rate used for the amounts: the rate when the category is exactly "S",
// otherwise 0.
Decimal effective_vat_rate(double rate, std::string_view vat_category);
Decimal effective_vat_rate(const Decimal& rate, std::string_view vat_category);

// Quantities and unit prices keep up to six decimals (a price of 12.345 or
// 0.125 is a real price, not a rounding of one); more are rounded half away
// from zero. The line's amounts are computed from these stored values.
inline constexpr int kStoredDecimals = 6;
Decimal stored_quantity_value(double quantity);
Decimal stored_unit_price_value(double unit_price);
// An exact quantity or price as stored: without trailing zeros ("10.50" as
// 10.5, as the typed double gives it), then to six decimals.
Decimal stored_decimals_value(const Decimal& quantity_or_price);

// The stored texts of a line: quantity and unit price to 6 decimals, rate to
// 2 for category "S" and "0" for any other; half away from zero.
std::string stored_quantity(double quantity);
std::string stored_unit_price(double unit_price);
std::string stored_vat_rate(double rate, std::string_view vat_category);
std::string stored_vat_rate(const Decimal& rate, std::string_view vat_category);

// The shortest text that reads back as the same double, never with an
// exponent (21, 19.5).
std::string shortest_double_text(double v);

}  // namespace tavorin::invoicing
