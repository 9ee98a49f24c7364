/*
 * Provides the pieces an e-invoice document is put together from: escaped XML output, amounts and
 * prices read from stored text, and lookups for unit, VAT exemption and address codes. Text passes
 * through strip_forbidden_chars and then append_escaped into the buffer of an XmlOut, which keeps
 * no stack of open elements, so the caller must pair each open with its close. Numbers are rounded
 * as a Decimal before they are printed, so money_text shows the very figure money_value returns.
 */
#include "ubl/primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "support/code_lists.h"
#include "support/text.h"

namespace tavorin::ubl {

// ---- writer -----------------------------------------------------------------

void append_escaped(std::string& out, std::string_view s) {
  // Unchanged bytes are copied in runs, and run marks the first byte not yet written. For "a<b"
  // the loop appends "a" and "&lt;" and sets run to 2; the append after the loop adds "b". No byte
  // of a multi-byte UTF-8 character equals one of these ASCII characters, so none is split.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char* rep = nullptr;
    switch (s[i]) {
      case '"': rep = "&quot;"; break;
      case '&': rep = "&amp;"; break;
      case '\'': rep = "&apos;"; break;
      case '<': rep = "&lt;"; break;
      case '>': rep = "&gt;"; break;
      default: continue;
    }
    out.append(s.data() + run, i - run);
    out += rep;
    run = i + 1;
  }
  out.append(s.data() + run, s.size() - run);
}

std::string xml_escape(std::string_view s) {
  std::string out;
  append_escaped(out, s);
  return out;
}

std::string strip_forbidden_chars(std::string_view s) {
  // Reports whether a forbidden character starts at i and sets len to its size in bytes, so that
  // the three bytes of U+FFFE are dropped together.
  auto forbidden_at = [&](std::size_t i, std::size_t& len) {
    const auto b = static_cast<unsigned char>(s[i]);
    len = 1;
    if (b < 0x20) return b != 0x09 && b != 0x0A && b != 0x0D;
    // U+FFFE and U+FFFF: EF BF BE / EF BF BF
    if (b == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(s[i + 2]) == 0xBE || static_cast<unsigned char>(s[i + 2]) == 0xBF)) {
      len = 3;
      return true;
    }
    return false;
  };
  std::size_t len;
  std::size_t i = 0;
  for (; i < s.size(); ++i)
    if (forbidden_at(i, len)) break;
  if (i == s.size()) return std::string(s);
  std::string out(s.substr(0, i));
  while (i < s.size()) {
    if (forbidden_at(i, len)) {
      i += len;
    } else {
      out += s[i];
      ++i;
    }
  }
  return out;
}

std::size_t written_length(std::string_view raw) {
  const std::string s = strip_forbidden_chars(raw);
  std::size_t n = 0;
  bool pending_space = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // White space is only noted here and counted once another character follows, so leading and
      // trailing blanks add nothing. For " a  b " the count is 1 for a, 1 for the collapsed gap
      // and 1 for b, which makes 3.
      pending_space = n > 0;
      continue;
    }
    if (text::is_continuation_byte(c)) continue;  // inside a character
    if (pending_space) ++n;
    pending_space = false;
    ++n;
  }
  return n;
}

void XmlOut::open(std::string_view name) {
  buf_ += '<';
  buf_ += name;
  buf_ += '>';
}

void XmlOut::open(std::string_view name,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> attrs) {
  buf_ += '<';
  buf_ += name;
  for (const auto& [k, v] : attrs) {
    buf_ += ' ';
    buf_ += k;
    buf_ += "=\"";
    append_escaped(buf_, v);
    buf_ += '"';
  }
  buf_ += '>';
}

void XmlOut::close(std::string_view name) {
  buf_ += "</";
  buf_ += name;
  buf_ += '>';
}

void XmlOut::escaped_element(std::string_view name, std::string_view text) {
  open(name);
  append_escaped(buf_, text);
  close(name);
}

void write_text_element(XmlOut& w, std::string_view name, std::string_view text) {
  // Cleaning is needed besides escaping because XML 1.0 forbids most control characters even as
  // character references.
  w.escaped_element(name, strip_forbidden_chars(text));
}

void write_amount_element(XmlOut& w, std::string_view name, std::string_view amount, std::string_view currency) {
  w.open(name, {{"currencyID", currency}});
  append_escaped(w.buffer(), amount);
  w.close(name);
}

// ---- numbers ----------------------------------------------------------------

Decimal money_value(std::string_view stored) { return support::parse_money_or_zero("ubl.amount", stored).round_dp(2); }

std::string money_text(std::string_view stored) { return money_value(stored).to_fixed(2); }

Decimal price_value(std::string_view stored) { return support::parse_money_or_zero("ubl.price", stored).round_dp(6); }

std::string price_text(std::string_view stored) {
  std::string t = price_value(stored).to_fixed(6);
  const auto dot = t.find('.');
  // Stops two digits after the point: "0.125000" is cut to "0.125", while "100.000000" ends as
  // "100.00".
  std::size_t end = t.size();
  while (end > dot + 3 && t[end - 1] == '0') --end;
  t.resize(end);
  return t;
}

std::optional<Decimal> positive_rate_decimal(std::optional<double> rate) {
  if (!rate || !std::isfinite(*rate) || !(*rate > 0)) return std::nullopt;
  Decimal d = Decimal::from_double(*rate);
  // A tiny positive double can still become zero as a Decimal, so the sign is tested again after
  // the conversion.
  if (d.is_zero() || d.is_negative()) return std::nullopt;
  return d;
}

bool is_ron(std::string_view currency) { return currency.size() == 3 && text::iequals_ascii(currency, "RON"); }

Decimal amount_in_ron(const Decimal& amount, std::string_view currency, const std::optional<Decimal>& rate) {
  if (is_ron(currency) || !rate) return amount;
  try {
    return (amount * *rate).round_dp(2);
  } catch (const support::DecimalOverflow&) {
    return amount;
  }
}

AppError ubl_write_error(std::string_view message) { return AppError(AppError::Kind::Xml, std::string(message)); }

AppError ubl_utf8_error(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp;
    std::size_t n = text::decode_one(bytes, i, cp);
    if (n) {
      i += n;
      continue;
    }
    // An incomplete sequence runs into the end of the bytes; an invalid one does not.
    if (text::ill_formed_at(bytes, i).truncated)
      return ubl_write_error("incomplete utf-8 byte sequence from index " + std::to_string(i));
    return ubl_write_error("invalid utf-8 sequence of 1 bytes from index " + std::to_string(i));
  }
  return ubl_write_error("invalid utf-8");
}

// ---- code tables ------------------------------------------------------------

std::string_view unit_code(std::string_view unit) {
  // The unit texts and their codes are kept with the other code lists.
  static const std::unordered_map<std::string_view, std::string_view> kUnits = [] {
    std::unordered_map<std::string_view, std::string_view> m;
    // The map holds views, so the texts behind codes::units() must live as long as the program.
    // Lookups use the lower-cased unit, so a table text matches only if it is in lower case; for a
    // repeated text the first code stays.
    for (const auto& u : codes::units()) m.emplace(u.text, u.code);
    return m;
  }();
  if (unit.empty() || unit.size() > 64) return "H87";
  const std::string low = text::lower(unit);
  if (low.size() > 13) return "H87";
  if (auto it = kUnits.find(low); it != kUnits.end()) return it->second;
  return "H87";
}

std::optional<std::pair<std::string_view, std::string_view>> vat_exemption(std::string_view category) {
  // The comparison is exact, so a lower-case "ae" has no exemption.
  if (category == "E") return std::pair<std::string_view, std::string_view>{"VATEX-EU-132", "Scutire fără drept de deducere"};
  if (category == "AE") return std::pair<std::string_view, std::string_view>{"VATEX-EU-AE", "Taxare inversă"};
  if (category == "G") return std::pair<std::string_view, std::string_view>{"VATEX-EU-G", "Export în afara UE"};
  if (category == "K") return std::pair<std::string_view, std::string_view>{"VATEX-EU-IC", "Livrare intracomunitară"};
  if (category == "O") return std::pair<std::string_view, std::string_view>{"VATEX-EU-O", "În afara sferei TVA"};
  return std::nullopt;
}

void vat_exemption_reason(XmlOut& w, std::string_view category) {
  if (auto ex = vat_exemption(category)) {
    // The UBL schema fixes this order: the code element comes before the reason.
    write_text_element(w, "cbc:TaxExemptionReasonCode", ex->first);
    write_text_element(w, "cbc:TaxExemptionReason", ex->second);
  }
}

std::string county_code(std::string_view county) { return codes::county_code(county); }

std::optional<int> sector_number(std::string_view t) {
  const std::string low = text::lower(t);
  auto pos = low.find("sector");
  if (pos == std::string::npos) return std::nullopt;
  std::size_t i = pos + 6;
  // Skips any mix of dots and white space after the word, decoding whole characters so that a
  // no-break space can be passed too. "Sector. 3" thus reaches the 3, and only a digit from 1 to 6
  // is accepted.
  while (i < low.size()) {
    if (low[i] == '.') {
      ++i;
      continue;
    }
    char32_t cp;
    std::size_t n = text::decode_one(low, i, cp);
    if (n && text::is_space(cp)) {
      i += n;
      continue;
    }
    break;
  }
  if (i < low.size() && low[i] >= '1' && low[i] <= '6') return low[i] - '0';
  return std::nullopt;
}

std::string city_name_with_sector(std::string_view county, std::string_view city, std::string_view address,
                                  std::string_view code) {
  if (code == "RO-B") {
    // The first text that names a sector wins, so a sector in the county field outranks one in the
    // address.
    for (auto t : {county, city, address})
      if (auto n = sector_number(t)) return "SECTOR" + std::to_string(*n);
  }
  return std::string(city);
}

void sort_tax_subtotal_keys(std::vector<std::pair<std::string, std::string>>& keys) {
  // Rates are compared as text, not as numbers: "11.00" comes before "5.00" because '1' is below
  // '5'.
  std::stable_sort(keys.begin(), keys.end());  // std::string compares bytes as unsigned char
}

}  // namespace tavorin::ubl
