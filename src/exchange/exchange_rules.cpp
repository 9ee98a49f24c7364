/*
 * Turns fiscal codes and number texts from other programs into comparable values, and turns
 * invoices into semicolon-separated records for two accounting programs. read_decimal serves both
 * directions, because invoice and line amounts are held as text and pass through it before they
 * are cut, rounded or summed. Records are appended to a string that already holds the header: each
 * record brings its own leading line break, so the headers end without one. Nothing is remembered
 * between calls.
 */
#include "exchange/exchange_rules.h"

#include <cmath>

#include "invoices/lines.h"
#include "support/csv.h"
#include "support/dates.h"
#include "support/fiscal_code.h"
#include "support/text.h"

namespace tavorin::exchange {

// The prefix is removed on a view into t, and the result is copied out before t goes away. The
// second trim is for codes with a gap after the prefix: " ro 123 " becomes "RO 123", then " 123",
// then "123". A bare "RO" gives an empty key, which the XML import treats as no code at all.
std::string cui_import_key(std::string_view cui) {
  std::string t = text::upper(text::trim(cui));
  std::string_view v = t;
  while (v.substr(0, 2) == "RO") v.remove_prefix(2);
  return text::trim(v);
}

namespace {
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

bool is_invalid_customer_cui(std::string_view cui) {
  if (cui.empty()) return false;
  // The size test comes first so that the second character exists. "DE123" is accepted here as
  // foreign, while "RO123", "ro123" and "123" go on to the check below.
  if (cui.size() >= 2 && ascii_letter(cui[0]) && ascii_letter(cui[1]) &&
      !(text::ascii_upper(cui[0]) == 'R' && text::ascii_upper(cui[1]) == 'O'))
    return false;
  return !fiscal::is_valid_cif(cui);
}

// The sign is taken off first and put back at the end, so everything between works on the
// magnitude. "-1.5E-2" leaves "1.5" with exponent -2, is divided by ten twice and comes back as
// -0.015.
std::optional<Decimal> read_decimal(std::string_view in) {
  const std::string trimmed = text::trim(in);
  std::string_view t = trimmed;
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // A second sign, as in "+-5", is refused here instead of being handed on to the parser with the
  // digits.
  if (t.empty() || t[0] == '+' || t[0] == '-') return std::nullopt;
  int exponent = 0;
  if (const auto e = t.find_first_of("eE"); e != std::string_view::npos) {
    std::string_view ex = t.substr(e + 1);
    t = t.substr(0, e);
    bool ex_negative = false;
    if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
      ex_negative = ex[0] == '-';
      ex.remove_prefix(1);
    }
    // Three digits at most keep std::stoi from overflowing, and the limit of 28 either way then
    // bounds the scaling loops. "1e005" is read, "1e0005" is not.
    if (ex.empty() || ex.size() > 3) return std::nullopt;
    for (char c : ex)
      if (c < '0' || c > '9') return std::nullopt;
    exponent = std::stoi(std::string(ex));
    if (ex_negative) exponent = -exponent;
    if (exponent > 28 || exponent < -28) return std::nullopt;
  }
  // Decimal::parse takes digits with at most one point; "5." and ".5" are not decimals here.
  if (t.empty() || t.front() == '.' || t.back() == '.') return std::nullopt;
  auto d = Decimal::parse(t);
  if (!d) return std::nullopt;
  // The sign of the exponent decides which loop runs, and 0 runs neither. An exception from the
  // arithmetic becomes an empty answer, so callers have a single kind of failure to handle.
  try {
    const Decimal ten = Decimal::from_int(10);
    for (int i = 0; i < exponent; ++i) *d = *d * ten;
    for (int i = 0; i > exponent; --i) *d = *d / ten;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return negative ? -*d : *d;
}

// ---- the files -----------------------------------------------------------------

namespace {

constexpr const char* kBom = "\xEF\xBB\xBF";

// SAGA: guarded against formulas, quotes doubled, always enclosed.
std::string saga_text(std::string_view s) { return csv::quoted(csv::formula_guard(s)); }

// WinMentor has no quoting: a separator or a line break inside a value would
// split its record, so each becomes a blank.
std::string winmentor_text(std::string_view s) {
  std::string out = csv::formula_guard(s);
  for (char& c : out)
    if (c == ';' || c == '\r' || c == '\n') c = ' ';
  return out;
}

// Pads to at least seven digits: 42 gives "0000042" and 12345678 stays whole. A negative number is
// left alone, since the zeros would land before its minus sign.
std::string padded_number(std::int64_t n) {
  std::string digits = std::to_string(n);
  if (n >= 0 && digits.size() < 7) digits.insert(0, 7 - digits.size(), '0');
  return digits;
}

std::string currency_or_ron(const std::string& c) { return c.empty() ? "RON" : c; }

std::string q(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

// Cutting goes toward zero on both sides, so -12.349 gives -12.34.
std::string saga_amount(std::string_view stored) {
  const Decimal d = read_decimal(stored).value_or(Decimal{});
  return d.to_fixed(2, support::Rounding::TowardZero);
}

std::string winmentor_amount(const Decimal& sum) { return sum.to_fixed(2); }

// Infinity and NaN count as absent, so the column holds a plain number.
std::string export_rate(const std::optional<double>& rate) {
  if (!rate || !std::isfinite(*rate)) return "1";
  return invoicing::shortest_double_text(*rate);
}

// The eighteen names stand in the order in which append_saga_record writes its fields; a column
// added, moved or removed here needs the same change there.
std::string saga_header() {
  std::string out = kBom;
  const char* names[] = {"TIP",  "SERIE", "NUMAR",    "DATA",     "CUI",        "DENUMIRE",
                         "ADRESA", "LOCALITATE", "JUDET", "TARA",  "TVA",        "SUMA_NET",
                         "SUMA_TVA", "SUMA_TOTAL", "MONEDA", "CURS", "SCADENTA", "OBSERVATII"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    if (i) out += ';';
    out += q(names[i]);
  }
  return out;
}

std::string winmentor_header() {
  return std::string(kBom) +
         "Tip;Serie;Numar;Data;CUI_Partener;Denumire_Partener;Suma_Net;Cota_TVA;Suma_TVA;Total;Moneda;Curs;"
         "Scadenta;Observatii";
}

// One line of category S, or one without a category, settles the whole invoice as "1" wherever it
// stands: K then S gives "1", while E then K gives "E".
std::string saga_vat_treatment(const std::vector<db::InvoiceLineItem>* lines) {
  if (!lines || lines->empty()) return "1";
  std::string first;
  for (const auto& l : *lines) {
    const std::string c = text::ascii_upper(text::trim(l.vat_category));
    if (c.empty() || c == "S") return "1";
    if (first.empty()) first = c;
  }
  return first;
}

// The invoice and the partner must be set; the lines may be null, because only saga_vat_treatment
// looks at them. Amounts come from the invoice's stored totals and are not summed from its lines.
void append_saga_record(std::string& out, const ExportedInvoice& e) {
  const auto& inv = *e.invoice;
  const auto& p = *e.partner;
  out += "\r\n";
  out += q("FC");
  out += ';' + saga_text(inv.series);
  out += ';' + q(padded_number(inv.number));
  out += ';' + q(dates::iso_to_ro_date(inv.issue_date));
  out += ';' + saga_text(p.cui.value_or(""));
  out += ';' + saga_text(p.legal_name);
  out += ';' + saga_text(p.address.value_or(""));
  out += ';' + saga_text(p.city.value_or(""));
  out += ';' + saga_text(p.county.value_or(""));
  const std::string country = text::ascii_upper(text::trim(p.country));
  out += ';' + q(country.empty() ? std::string("RO") : country);
  out += ';' + saga_vat_treatment(e.lines);
  out += ';' + saga_amount(inv.subtotal_amount);
  out += ';' + saga_amount(inv.vat_amount);
  out += ';' + saga_amount(inv.total_amount);
  out += ';' + q(currency_or_ron(inv.currency));
  out += ';' + export_rate(inv.exchange_rate);
  out += ';' + q(dates::iso_to_ro_date(inv.due_date));
  out += ';' + saga_text(inv.notes.value_or(""));
}

// Unlike the SAGA record, this one needs all three pointers set, since the lines are walked
// directly.
std::size_t append_winmentor_records(std::string& out, const ExportedInvoice& e) {
  const auto& inv = *e.invoice;
  const auto& p = *e.partner;
  struct Sums {
    Decimal net, vat, total;
  };
  std::map<std::int64_t, Sums> groups;
  auto value = [](const std::string& s) { return read_decimal(s).value_or(Decimal{}); };
  for (const auto& l : *e.lines) {
    std::int64_t rate = 0;
    // Rates are rounded half to even before grouping, so 19 and 19.00 share a record and 20.5
    // joins 20. A rate that cannot be read, or does not fit, falls under 0.
    if (auto r = read_decimal(l.vat_rate)) rate = r->round_dp(0, support::Rounding::HalfEven).to_int64().value_or(0);
    auto& g = groups[rate];
    // Sums stay unrounded until the record is written. Three lines of 0.334 give 1.002 and so
    // 1.00, where rounding each line first would give 0.99.
    g.net += value(l.subtotal_amount);
    g.vat += value(l.vat_amount);
    g.total += value(l.total_amount);
  }
  // Counted before the stored totals are put in as a group, so an invoice without lines answers 0
  // although one record is written for it.
  const std::size_t from_lines = groups.size();
  if (groups.empty()) groups[19] = {value(inv.subtotal_amount), value(inv.vat_amount), value(inv.total_amount)};

  const std::string head_series = winmentor_text(inv.series);
  const std::string issue = dates::iso_to_slash_date(inv.issue_date);
  const std::string due = dates::iso_to_slash_date(inv.due_date);
  const std::string cui = winmentor_text(p.cui.value_or(""));
  const std::string name = winmentor_text(p.legal_name);
  const std::string notes = winmentor_text(inv.notes.value_or(""));
  const std::string currency = currency_or_ron(inv.currency);
  const std::string rate_text = export_rate(inv.exchange_rate);
  for (const auto& [rate, s] : groups) {
    out += "\r\nFACT;";
    out += head_series + ';' + std::to_string(inv.number) + ';' + issue + ';' + cui + ';' + name + ';';
    out += winmentor_amount(s.net.round_dp(2)) + ';' + std::to_string(rate) + ';' +
           winmentor_amount(s.vat.round_dp(2)) + ';' + winmentor_amount(s.total.round_dp(2)) + ';';
    out += currency + ';' + rate_text + ';' + due + ';' + notes;
  }
  return from_lines;
}

}  // namespace tavorin::exchange
