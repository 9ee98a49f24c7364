/*
 * Answers questions about official code lists (countries, currencies, Romanian counties, units,
 * stock movements) from tab-separated texts built into the program. Each list is parsed on first
 * use into a function-local static that is not changed afterwards, so the references handed out
 * stay valid while the program runs. The yes-or-no checks look codes up in hash sets built over
 * those lists. County text typed by people goes through a folding step and a table of spellings
 * before it becomes a code.
 */
#include "support/code_lists.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "support/text.h"

namespace tavorin::codes {

namespace embedded {
extern const std::string_view kIso3166_1;
extern const std::string_view kIso4217;
extern const std::string_view kIso3166_2_Ro;
extern const std::string_view kSectorRo;
extern const std::string_view kUnitsRec20;
extern const std::string_view kD301Currencies;
extern const std::string_view kSaftStockMovements;
}  // namespace embedded

namespace {

// The rows of a list file: lines without the "#" comments and blank lines,
// each split at its tabs.
std::vector<std::vector<std::string>> rows(std::string_view text) {
  // A kept line is not empty, so each row has at least one column and callers may read r[0]
  // unchecked. Empty columns are kept: "a", tab, tab, "b" gives three.
  std::vector<std::vector<std::string>> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline; the whole rest is then consumed, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string> cols;
    for (;;) {
      const auto tab = line.find('\t');
      cols.emplace_back(line.substr(0, tab));
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
    out.push_back(std::move(cols));
  }
  return out;
}

// Pieces are not trimmed, and an empty piece between commas is kept: "a,,b" gives three, while
// "a," gives only "a".
std::vector<std::string> split_commas(std::string_view s) {
  std::vector<std::string> out;
  while (!s.empty()) {
    const auto comma = s.find(',');
    out.emplace_back(s.substr(0, comma));
    s.remove_prefix(comma == std::string_view::npos ? s.size() : comma + 1);
  }
  return out;
}

std::vector<std::string> first_column(std::string_view text) {
  std::vector<std::string> out;
  for (auto& r : rows(text)) out.push_back(std::move(r[0]));
  return out;
}

// The views point into the strings of the static lists below, which therefore must not be modified
// or reallocated once built.
struct Sets {
  std::unordered_set<std::string_view> countries, currencies, counties, sectors;
};

const Sets& sets() {
  static const Sets s = [] {
    Sets x;
    for (const auto& c : countries()) x.countries.insert(c);
    for (const auto& c : currencies()) x.currencies.insert(c);
    for (const auto& c : ro_counties()) x.counties.insert(c.code);
    for (const auto& c : bucharest_sectors()) x.sectors.insert(c.code);
    return x;
  }();
  return s;
}

}  // namespace

const std::vector<std::string>& countries() {
  static const auto v = first_column(embedded::kIso3166_1);
  return v;
}

const std::vector<std::string>& currencies() {
  static const auto v = first_column(embedded::kIso4217);
  return v;
}

const std::vector<County>& ro_counties() {
  static const auto v = [] {
    std::vector<County> out;
    for (auto& r : rows(embedded::kIso3166_2_Ro)) {
      // Pads a short row with empty columns, so the moves below stay in range; columns beyond the
      // third are dropped.
      r.resize(3);
      out.push_back({std::move(r[0]), std::move(r[1]), split_commas(r[2])});
    }
    return out;
  }();
  return v;
}

const std::vector<NamedCode>& bucharest_sectors() {
  static const auto v = [] {
    std::vector<NamedCode> out;
    for (auto& r : rows(embedded::kSectorRo)) {
      r.resize(2);
      out.push_back({std::move(r[0]), std::move(r[1])});
    }
    return out;
  }();
  return v;
}

const std::vector<UnitCode>& units() {
  static const auto v = [] {
    std::vector<UnitCode> out;
    for (auto& r : rows(embedded::kUnitsRec20)) {
      r.resize(2);
      out.push_back({std::move(r[0]), std::move(r[1])});
    }
    return out;
  }();
  return v;
}

bool is_country(std::string_view code) { return sets().countries.count(code) != 0; }
// Greece uses EL in VAT numbers, while its ISO country code is GR.
bool is_vat_prefix(std::string_view prefix) { return prefix == "EL" || is_country(prefix); }
bool is_currency(std::string_view code) { return sets().currencies.count(code) != 0; }
bool is_d301_currency(std::string_view code) {
  static const auto v = [] {
    std::unordered_set<std::string> out;
    for (auto& c : first_column(embedded::kD301Currencies)) out.insert(std::move(c));
    return out;
  }();
  return v.count(std::string(code)) != 0;
}
// An unknown kind gets the first row of the list, so the order of the rows matters.
const StockMovementCodes& saft_stock_movement_codes(std::string_view kind) {
  static const auto v = [] {
    std::vector<StockMovementCodes> out;
    for (auto& r : rows(embedded::kSaftStockMovements)) {
      r.resize(6);
      out.push_back(
          {std::move(r[0]), std::move(r[1]), std::move(r[2]), std::move(r[3]), std::move(r[4]), std::move(r[5])});
    }
    // Keeps v.front() valid when the list has no rows.
    if (out.empty()) out.push_back({"NIR", "NIR", "10", "10", "10", "NIR"});
    return out;
  }();
  for (const auto& c : v)
    if (c.kind == kind) return c;
  return v.front();
}

bool is_ro_county(std::string_view code) { return sets().counties.count(code) != 0; }
bool is_bucharest_sector(std::string_view city) { return sets().sectors.count(city) != 0; }

namespace {

std::string county_lookup_name(std::string_view trimmed) {
  std::string low = text::lower(trimmed);
  // Covers both the comma-below and the cedilla forms of ș and ț. Since "â" becomes "i",
  // "dâmbovița" turns into "dimbovita", and the spellings in the county list match only when
  // written in this folded form.
  static constexpr std::pair<std::string_view, std::string_view> kFold[] = {
      {"ș", "s"}, {"ş", "s"}, {"ț", "t"}, {"ţ", "t"}, {"ă", "a"}, {"â", "i"}, {"î", "i"},
  };
  std::string out;
  out.reserve(low.size());
  for (std::size_t i = 0; i < low.size();) {
    bool done = false;
    for (const auto& [from, to] : kFold) {
      if (low.compare(i, from.size(), from) == 0) {
        out += to;
        // Skips all bytes of the UTF-8 letter; unmatched text is copied byte by byte.
        i += from.size();
        done = true;
        break;
      }
    }
    if (!done) out += low[i++];
  }
  return out;
}

}  // namespace

// Text already shaped like a code, RO- and one or two letters, comes back in upper case without a
// check that the county exists: "ro-zz" gives "RO-ZZ". Other text is looked up by its folded name,
// and comes back trimmed when no spelling matches.
std::string county_code(std::string_view county) {
  const std::string trimmed = text::trim(county);
  const std::string up = text::ascii_upper(trimmed);
  if ((up.size() == 4 || up.size() == 5) && up.compare(0, 3, "RO-") == 0 &&
      std::all_of(up.begin() + 3, up.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    return up;
  if (trimmed.empty()) return trimmed;
  // Every spelling of every county, with its code, from the county list.
  static const std::unordered_map<std::string_view, std::string_view> kNames = [] {
    std::unordered_map<std::string_view, std::string_view> m;
    for (const auto& c : ro_counties())
      for (const auto& n : c.lookup_names)
        if (!n.empty()) m.emplace(n, c.code);
    return m;
  }();
  if (auto it = kNames.find(county_lookup_name(trimmed)); it != kNames.end()) return std::string(it->second);
  return trimmed;
}

// An empty country counts as Romania. A recognised county is stored without its prefix, "RO-CJ" as
// "CJ"; anything else is kept as typed, only trimmed.
std::string stored_county(std::string_view county, std::string_view country) {
  const std::string trimmed = text::trim(county);
  const std::string land = text::ascii_upper(text::trim(country));
  if (!land.empty() && land != "RO") return trimmed;
  // "Sector 3" names Bucharest and its sector: the sector is what the invoice
  // of a Bucharest address must carry, so the text stays as it is.
  if (text::lower(trimmed).find("sector") != std::string::npos) return trimmed;
  const std::string code = county_code(trimmed);
  // county_code can return plain text or an unlisted code, so the result is checked against the
  // list before the three characters of "RO-" are cut off.
  if (is_ro_county(code)) return code.substr(3);
  return trimmed;
}

}  // namespace tavorin::codes
