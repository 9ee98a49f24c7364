#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/app_error.h"
#include "support/decimal.h"

namespace tavorin::ubl {

using support::Decimal;

// The CIUS-RO 1.0.1 identifier for invoices that comply with EN 16931, and the
// PEPPOL billing profile of business process 01.
inline constexpr std::string_view kCustomizationId =
    "urn:cen.eu:en16931:2017#compliant#urn:efactura.mfinante.ro:CIUS-RO:1.0.1";
inline constexpr std::string_view kProfileId = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";

// An XML writer over an in-memory buffer. It writes exactly what it is told:
// no indentation, no line breaks, never an empty-element tag.
class XmlOut {
 public:
  void open(std::string_view name);
  // A start tag with attributes in the given order; values are escaped.
  void open(std::string_view name, std::initializer_list<std::pair<std::string_view, std::string_view>> attrs);
  void close(std::string_view name);
  // Appends raw markup (the declaration).
  void raw(std::string_view s) { buf_ += s; }
  // <name>escaped text</name>, the text taken as it is.
  void escaped_element(std::string_view name, std::string_view text);
  std::string& buffer() { return buf_; }

 private:
  std::string buf_;
};

// The five XML special characters as entity references; nothing else changes.
void append_escaped(std::string& out, std::string_view s);
std::string xml_escape(std::string_view s);
// The text without the characters XML 1.0 forbids (tab, line feed and carriage
// return stay).
std::string strip_forbidden_chars(std::string_view s);

// The length the e-invoice rules give a written text: its characters once
// those XML forbids are removed and its XML white space (blank, tab, line
// feed, carriage return) is trimmed and collapsed to single blanks.
std::size_t written_length(std::string_view text);

// Start tag, cleaned and escaped text, end tag.
void write_text_element(XmlOut& w, std::string_view name, std::string_view text);
// <name currencyID="cur">amount</name>, both escaped.
void write_amount_element(XmlOut& w, std::string_view name, std::string_view amount, std::string_view currency);

// A stored amount as the decimal it stands for: read by the lenient reader
// (trimmed, 0 with a warning when unreadable), rounded to two decimals half
// away from zero.
Decimal money_value(std::string_view stored);
// The same printed with exactly two decimals ("5" gives "5.00").
std::string money_text(std::string_view stored);
// A stored unit price as the decimal the document carries: read like an
// amount, kept to six decimals (more rounded half away from zero), the
// precision the line rules store it with.
Decimal price_value(std::string_view stored);
// The same printed with at least two decimals and no trailing zeros beyond
// them ("12.345", "100.00", "0.125").
std::string price_text(std::string_view stored);
// A decimal printed with exactly `dp` decimals (rounded half away from zero).
inline std::string fixed_text(const Decimal& d, int dp) { return d.to_fixed(dp); }

// A usable exchange rate: present, finite and above zero.
std::optional<Decimal> positive_rate_decimal(std::optional<double> rate);
// The amount unchanged for RON (any case) or without a rate, else amount x rate
// rounded to two decimals.
Decimal amount_in_ron(const Decimal& amount, std::string_view currency, const std::optional<Decimal>& rate);
// True for "RON" in any letter case (three letters, nothing around them).
bool is_ron(std::string_view currency);

AppError ubl_write_error(std::string_view message);
AppError ubl_utf8_error(std::string_view bytes);

// The UN/ECE Recommendation 20 code of a line's unit text ("H87" by default).
std::string_view unit_code(std::string_view unit);
// The VATEX code and reason of E, AE, G, K and O; none for the rest.
std::optional<std::pair<std::string_view, std::string_view>> vat_exemption(std::string_view category);
// Writes the exemption code and reason elements of a category, if it has them.
void vat_exemption_reason(XmlOut& w, std::string_view category);

// ISO 3166-2:RO code of a Romanian county name; otherwise the trimmed input.
std::string county_code(std::string_view county);
// The Bucharest sector named in a text ("Sector 3", "sector.6").
std::optional<int> sector_number(std::string_view text);
// "SECTORn" for a Bucharest address that names a sector, otherwise the city.
std::string city_name_with_sector(std::string_view county, std::string_view city, std::string_view address,
                                  std::string_view code);

// (rate text, category) pairs in ascending byte order, rate first.
void sort_tax_subtotal_keys(std::vector<std::pair<std::string, std::string>>& keys);

}  // namespace tavorin::ubl
