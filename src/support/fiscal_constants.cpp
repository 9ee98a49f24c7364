/*
 * Answers which legal figure (rate, ceiling, allowance, deadline or form schema) holds on a given
 * day, month or year, from constexpr tables built into the program. Most sections pair one table
 * with an accessor that exposes its rows and with lookups that scan it from top to bottom. Tables
 * whose rows carry an end are matched by window. Tables whose rows carry just a start are resolved
 * to the latest start already reached, so a new row takes over from the earlier one without any
 * edit to it. Dates stay zero-padded year-first text, and this is what makes plain text comparison
 * equal calendar order. No state changes at run time, so the functions can be called in any order,
 * and the text views in returned rows point at literals that live as long as the program.
 */
#include "support/fiscal_constants.h"

#include <algorithm>
#include <cstdio>

namespace tavorin::fiscal {

namespace {

using K = VatRateKind;

// Legea 141/2025 from 1 August 2025: the standard rate goes from 19 % to 21 %,
// the reduced rates 9 % and 5 % become one reduced rate of 11 %, and 9 % stays
// for housing delivered until 31 July 2026.
constexpr VatRateWindow kVatRates[] = {
    {19, K::Standard, "", "2025-08-01"},
    {9, K::Reduced, "", "2025-08-01"},
    {5, K::Reduced, "", "2025-08-01"},
    {21, K::Standard, "2025-08-01", ""},
    {11, K::Reduced, "2025-08-01", ""},
    {9, K::Transitional, "2025-08-01", "2026-08-01"},
};

// Rows may stand in any order, because latest() picks by the greatest from_year. Each ceiling has
// a kEveryEarlierYear row, so a lookup finds an amount for any date; a ceiling without such a row
// would give none for the years before its first row.
constexpr CeilingRow kCeilings[] = {
    {Ceiling::VatRegistration, kEveryEarlierYear, 395000, "RON"},
    {Ceiling::MicroEnterprise, kEveryEarlierYear, 100000, "EUR"},
    {Ceiling::CashVat, kEveryEarlierYear, 4500000, "RON"},
    {Ceiling::CashVat, 2026, 5000000, "RON"},
    {Ceiling::CashVat, 2027, 5500000, "RON"},
};

// Codul fiscal art. 17 (profit) and art. 51 (micro-enterprises). The books
// estimate the micro tax at the base rate of 1 % of revenue.
constexpr IncomeTaxRateRow kIncomeTaxRates[] = {
    {IncomeTax::Profit, kEveryEarlierYear, "16"},
    {IncomeTax::MicroEnterprise, kEveryEarlierYear, "1"},
};

// The start day belongs to the window: for a `from` of "2025-08-01", that day itself has begun and
// "2025-07-31" has not.
bool begun(const VatRateWindow& w, std::string_view date) { return w.from.empty() || !(date < w.from); }
// The end day lies outside the window: with an `until` of "2025-08-01", "2025-07-31" is still
// covered and "2025-08-01" has ended. The empty test is essential, since no text sorts before the
// empty one and a window still in force would otherwise count as ended on every day.
bool ended(const VatRateWindow& w, std::string_view date) { return !w.until.empty() && !(date < w.until); }

// The first day of a year as the dates of the books write it ("2027-01-01").
std::string first_day(int year) {
  // Large enough for any int: at most 11 characters of year, 6 of "-01-01" and the terminator.
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d-01-01", year);
  return buf;
}

// The sentinel is tested before any text is built, so a kEveryEarlierYear row accepts every date,
// the empty text included; an empty text would sort before any written-out first day. The string
// from first_day lives until the end of the full expression, which is long enough for the view
// made of it.
bool starts_by(int from_year, std::string_view date) {
  return from_year == kEveryEarlierYear || !(date < std::string_view(first_day(from_year)));
}

// Checks the start alone. That a later row replaces this one is settled in latest(), so on
// 2027-03-01 all three CashVat rows pass here and the 2027 row wins there.
bool in_force_on(const CeilingRow& r, std::string_view date) { return starts_by(r.from_year, date); }

// The latest row of the ceiling whose start `started` accepts.
template <class Started>
std::optional<CeilingAmount> latest(Ceiling ceiling, Started started) {
  // Stays null until a row is accepted. The comparison with the best so far is strict, so of two
  // rows with the same ceiling and year the first in the table would win.
  const CeilingRow* best = nullptr;
  for (const auto& r : kCeilings)
    if (r.ceiling == ceiling && started(r) && (!best || r.from_year > best->from_year)) best = &r;
  if (!best) return std::nullopt;
  return CeilingAmount{Decimal::from_int(best->amount), best->currency};
}

}  // namespace

std::span<const VatRateWindow> vat_rate_windows() { return kVatRates; }

std::vector<int> known_vat_rates() {
  std::vector<int> out;
  for (const auto& w : kVatRates) out.push_back(w.percent);
  // std::unique drops only neighbouring duplicates, so the sort must come first: 9 stands in two
  // separate rows. The table's 19, 9, 5, 21, 11, 9 becomes 5, 9, 9, 11, 19, 21 and then 5, 9, 11,
  // 19, 21.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<int> line_vat_rates() {
  std::vector<int> out = known_vat_rates();
  // Zero goes in front because the known rates are ascending and positive, so the list stays
  // sorted. It is added here and not to the table, so known_vat_rate still answers none for a rate
  // of 0.
  out.insert(out.begin(), 0);
  return out;
}

std::string line_vat_rates_text() {
  std::string out;
  for (int r : line_vat_rates()) {
    if (!out.empty()) out += ", ";
    out += std::to_string(r);
  }
  return out;
}

// Looks at the percent alone and at no date: 19 is still known after its window has ended. Callers
// that care about the day need vat_rate_window_on.
std::optional<int> known_vat_rate(const Decimal& rate) {
  for (const auto& w : kVatRates)
    if (rate == Decimal::from_int(w.percent)) return w.percent;
  return std::nullopt;
}

std::optional<int> known_vat_rate(const Decimal& rate, const Decimal& tolerance) {
  for (const auto& w : kVatRates)
    if ((rate - Decimal::from_int(w.percent)).abs() < tolerance) return w.percent;
  return std::nullopt;
}

// A rate's windows may adjoin but must not overlap, as the first match is returned. For 9 the day
// decides the kind: "2025-07-31" gives the Reduced window, "2025-08-01" the Transitional one.
std::optional<VatRateWindow> vat_rate_window_on(std::string_view date, int percent) {
  for (const auto& w : kVatRates)
    if (w.percent == percent && begun(w, date) && !ended(w, date)) return w;
  return std::nullopt;
}

// One window that has not ended is enough to answer false, even if it has yet to begin. For 9 on
// "2025-09-01" the Reduced window has ended but the Transitional one has not, so the rate is not
// withdrawn; on "2026-08-01" both have ended. `known` keeps a percent without any row from passing
// as withdrawn.
bool vat_rate_withdrawn(std::string_view date, int percent) {
  bool known = false;
  for (const auto& w : kVatRates) {
    if (w.percent != percent) continue;
    known = true;
    if (!ended(w, date)) return false;
  }
  return known;
}

bool vat_rate_not_yet_in_force(std::string_view date, int percent) {
  // The length test matters because "2025" sorts before "2025-08-01" and would make 21 look not
  // yet in force for the whole year.
  if (date.size() < 10 || !known_vat_rate(Decimal::from_int(percent))) return false;
  return !vat_rate_withdrawn(date, percent) && !vat_rate_window_on(date, percent);
}

namespace {

// "2025-08-01" → "01.08.2025"; the day before "2025-08-01" → "31.07.2025".
std::string ro_day(std::string_view iso) {
  // A shorter text is returned as it is; without this check, substr(8, 2) would throw for a text
  // of fewer than 8 characters. Anything after the tenth character is dropped.
  if (iso.size() < 10) return std::string(iso);
  return std::string(iso.substr(8, 2)) + "." + std::string(iso.substr(5, 2)) + "." + std::string(iso.substr(0, 4));
}

std::string day_before(std::string_view iso) {
  int y = 0, m = 0, d = 0;
  // Text that does not read as three numbers comes back unchanged.
  if (std::sscanf(std::string(iso).c_str(), "%d-%d-%d", &y, &m, &d) != 3) return std::string(iso);
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Borrows from the month, and from the year when the month runs out, before the length of the
  // new month is looked up. "2026-01-01" goes to month 0, so December 2025 and day 31;
  // "2024-03-01" goes to February of a leap year and day 29.
  if (--d == 0) {
    if (--m == 0) {
      m = 12;
      --y;
    }
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    d = days[m - 1] + (m == 2 && leap ? 1 : 0);
  }
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

}  // namespace

std::string vat_rate_window_text(int percent) {
  std::vector<std::pair<std::string_view, std::string_view>> spans;
  for (const auto& w : kVatRates)
    if (w.percent == percent) spans.emplace_back(w.from, w.until);
  // Open starts first, then by start; a span that begins where the last ends extends it.
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<std::string_view, std::string_view>> merged;
  for (const auto& sp : spans) {
    // The test for a non-empty end keeps a span that is open to the end from being taken for one
    // that ends where a span with an open start begins, since both are written as empty text. For
    // 9, the spans up to 2025-08-01 and from there to 2026-08-01 join into one, shown as "până la
    // 31.07.2026".
    if (!merged.empty() && !merged.back().second.empty() && merged.back().second == sp.first)
      merged.back().second = sp.second;
    else if (!merged.empty() && merged.back().second.empty())
      continue;  // already open to the end
    else
      merged.push_back(sp);
  }
  std::string out;
  for (const auto& [from, until] : merged) {
    std::string one;
    if (!from.empty()) one = "de la " + ro_day(from);
    // `until` is excluded in the table but the text names the last usable day, hence day_before.
    // Wrapping the literal in std::string makes the plus signs join text instead of adding
    // pointers.
    if (!until.empty()) one += (one.empty() ? "" : " ") + std::string("până la ") + ro_day(day_before(until));
    if (one.empty()) one = "oricând";
    out += (out.empty() ? "" : "; ") + one;
  }
  return out;
}

bool vat_rate_transitional_by(std::string_view date, int percent) {
  for (const auto& w : kVatRates)
    if (w.percent == percent && w.kind == K::Transitional && begun(w, date)) return true;
  return false;
}

// The kind decides, not the percent, so a changed standard rate needs no edit here. Standard
// windows must not overlap, because the first that covers the day is returned.
std::optional<int> standard_vat_rate(std::string_view date) {
  for (const auto& w : kVatRates)
    if (w.kind == K::Standard && begun(w, date) && !ended(w, date)) return w.percent;
  return std::nullopt;
}

std::span<const CeilingRow> ceiling_rows() { return kCeilings; }

// Compares years as numbers, while ceiling_on compares texts; both agree on the first day of a
// year. CashVat gives 4,500,000 for 2025, 5,000,000 for 2026 and 5,500,000 for 2027 and later.
std::optional<CeilingAmount> ceiling_for_year(Ceiling ceiling, int year) {
  return latest(ceiling, [&](const CeilingRow& r) { return r.from_year == kEveryEarlierYear || r.from_year <= year; });
}

std::optional<CeilingAmount> ceiling_on(Ceiling ceiling, std::string_view date) {
  return latest(ceiling, [&](const CeilingRow& r) { return in_force_on(r, date); });
}

std::span<const IncomeTaxRateRow> income_tax_rate_rows() { return kIncomeTaxRates; }

std::optional<Decimal> income_tax_rate_on(IncomeTax tax, std::string_view date) {
  const IncomeTaxRateRow* best = nullptr;
  for (const auto& r : kIncomeTaxRates)
    if (r.tax == tax && starts_by(r.from_year, date) && (!best || r.from_year > best->from_year)) best = &r;
  if (!best) return std::nullopt;
  return Decimal::parse_or_zero(best->percent).div100();
}

namespace {

// Fiscal Code art. 43 and 97: 5 % until 2022, 8 % from 2023 (Law 296/2022),
// 10 % from 2025 (OUG 156/2024), 16 % from 2026 (Law 141/2025).
constexpr DividendTaxRateRow kDividendTaxRates[] = {
    {"", 5},
    {"2023-01-01", 8},
    {"2025-01-01", 10},
    {"2026-01-01", 16},
};

}  // namespace

std::span<const DividendTaxRateRow> dividend_tax_rate_rows() { return kDividendTaxRates; }

int dividend_tax_rate(std::string_view distribution_date, bool interim_2025) {
  // The flag is settled before the date is looked at, so a distribution in 2026 from those
  // statements takes 10 and not 16.
  if (interim_2025) return kInterim2025DividendTaxRate;
  // The last row whose start has been reached wins, so the rows must stay in ascending order of
  // `from`, unlike those read through latest(). "2024-06-30" passes the rows for 5 and 8, fails
  // those for 2025 and 2026, and gives 8.
  int rate = kDividendTaxRates[0].percent;
  for (const auto& r : kDividendTaxRates)
    if (!(distribution_date < r.from)) rate = r.percent;
  return rate;
}

namespace {

// The Orthodox Easter and Pentecost days move every year; each year is a
// block of its own. A new year is sixteen-odd more rows here.
constexpr PublicHoliday kPublicHolidays[] = {
    {2025, 1, 1}, {2025, 1, 2}, {2025, 1, 6}, {2025, 1, 7}, {2025, 1, 24}, {2025, 4, 18},
    {2025, 4, 20}, {2025, 4, 21}, {2025, 5, 1}, {2025, 6, 1}, {2025, 6, 8}, {2025, 6, 9},
    {2025, 8, 15}, {2025, 11, 30}, {2025, 12, 1}, {2025, 12, 25}, {2025, 12, 26},
    {2026, 1, 1}, {2026, 1, 2}, {2026, 1, 6}, {2026, 1, 7}, {2026, 1, 24}, {2026, 4, 10},
    {2026, 4, 12}, {2026, 4, 13}, {2026, 5, 1}, {2026, 5, 31}, {2026, 6, 1}, {2026, 8, 15},
    {2026, 11, 30}, {2026, 12, 1}, {2026, 12, 25}, {2026, 12, 26},
    {2027, 1, 1}, {2027, 1, 2}, {2027, 1, 6}, {2027, 1, 7}, {2027, 1, 24}, {2027, 4, 30},
    {2027, 5, 1}, {2027, 5, 2}, {2027, 5, 3}, {2027, 6, 1}, {2027, 6, 20}, {2027, 6, 21},
    {2027, 8, 15}, {2027, 11, 30}, {2027, 12, 1}, {2027, 12, 25}, {2027, 12, 26},
};

}  // namespace

std::span<const PublicHoliday> public_holiday_rows() { return kPublicHolidays; }

bool has_public_holidays(int year) {
  for (const auto& h : kPublicHolidays)
    if (h.year == year) return true;
  return false;
}

// False also comes back for every day of a year without rows, 25 December 2028 for instance, so a
// caller has to ask has_public_holidays first to tell a working day from an unknown year.
bool is_public_holiday(int year, unsigned month, unsigned day) {
  for (const auto& h : kPublicHolidays)
    if (h.year == year && h.month == month && h.day == day) return true;
  return false;
}

namespace {

// Rows must stay in ascending order of `from`, because delegation_allowance_on keeps the last one
// that has begun.
constexpr DelegationAllowanceRow kDelegationAllowances[] = {
    {"2015-01-27", "17.00"},
    {"2019-01-01", "20.00"},
    {"2023-04-01", "23.00"},
};

// Here the end day is included, unlike in the VAT windows, so a row that is replaced ends the day
// before its successor starts. Two D112 rows share namespace and root element and differ in label
// and days, so the namespace alone does not identify a row.
constexpr FormVersionRow kBuiltinFormVersions[] = {
    {"D300", "mfp:anaf:dgti:d300:declaratie:v11", "declaratie300", "D300 v11 (≤2025-12)", "2023-01-01", "2025-12-31"},
    {"D300", "mfp:anaf:dgti:d300:declaratie:v12", "declaratie300", "D300 v12 (≥2026-01)", "2026-01-01", ""},
    {"D394", "mfp:anaf:dgti:d394:declaratie:v5", "declaratie394",
     "D394 v5 (informatii/rezumat1/rezumat2/op1/op2/op11)", "2022-01-01", ""},
    {"D406", "mfp:anaf:dgti:d406:declaratie:v1", "AuditFile", "SAF-T RO v2.4.9 (d406:v1)", "2022-01-01", ""},
    {"D112", "mfp:anaf:dgti:declaratie_unica:declaratie:v7", "declaratieUnica", "D112 v7 (≤2026-06)", "2026-01-01",
     "2026-06-30"},
    {"D112", "mfp:anaf:dgti:declaratie_unica:declaratie:v7", "declaratieUnica",
     "D112 v7 (≥2026-07, model Ordin 605/2026)", "2026-07-01", ""},
    {"D205", "mfp:anaf:dgti:d205:declaratie:v3", "declaratie205", "D205 v3 (≥2025, OPANAF 102/2025)", "2025-01-01", ""},
    {"D207", "mfp:anaf:dgti:d207:declaratie:v2", "declaratie207", "D207 v2 (≥2016)", "2016-01-01", ""},
    {"D301", "mfp:anaf:dgti:d301:declaratie:v1", "declaratie301", "D301 v1 (≥2020, OPANAF 592/2016)", "2020-01-01", ""},
    {"D700", "mfp:anaf:dgti:d700:declaratie:v4", "D700", "D700 v4 (≥2026-01, OPANAF 15/2026)", "2026-01-01", ""},
    {"D710", "mfp:anaf:dgti:d710:declaratie:v1", "declaratie710", "D710 v1 (≥2016, OPANAF 587/2016)", "2016-01-01", ""},
    {"D100", "mfp:anaf:dgti:d100:declaratie:v2", "declaratie100", "D100 v2 (≥2011, OPANAF 57/2026)", "2011-01-01", ""},
    {"D101", "mfp:anaf:dgti:d101:declaratie:v9", "declaratie101", "D101 v9 (2012–2023, DUK-confirmed)", "2012-01-01",
     "2023-12-31"},
    {"D101", "mfp:anaf:dgti:d101:declaratie:v10", "declaratie101", "D101 v10 (≥2024, OPANAF 206/2025, DUK-confirmed)",
     "2024-01-01", ""},
    // The annual financial statements: micro-entities, small entities, medium
    // and large entities.
    {"S1005", "mfp:anaf:dgti:s1005:declaratie:v14", "Bilant1005", "S1005 v14 (microentități)", "2000-01-01", ""},
    {"S1003", "mfp:anaf:dgti:s1003:declaratie:v15", "Bilant1003", "S1003 v15 (entități mici)", "2000-01-01", ""},
    {"S1002", "mfp:anaf:dgti:s1002:declaratie:v15", "Bilant1002", "S1002 v15 (entități mijlocii și mari)",
     "2000-01-01", ""},
};

}  // namespace

std::span<const DelegationAllowanceRow> delegation_allowance_rows() { return kDelegationAllowances; }

Decimal delegation_allowance_on(std::string_view date) {
  // Starting from the first row gives earlier days an amount: "2014-05-01" reaches no row and gets
  // 17.00, while "2022-12-31" gets 20.00.
  const DelegationAllowanceRow* best = &kDelegationAllowances[0];
  for (const auto& r : kDelegationAllowances)
    if (!(date < r.from)) best = &r;
  return Decimal::parse_or_zero(best->amount);
}

namespace {

// The last publication of each year: 31 December, or the banking day before it
// when the year ends on a weekend.
constexpr YearEndRateRow kYearEndRates[] = {
    {"EUR", "2022-12-30", "4.9474"},
    {"EUR", "2023-12-29", "4.9746"},
    {"EUR", "2024-12-31", "4.9741"},
    {"EUR", "2025-12-31", "5.0985"},
};

// Folds ASCII letters alone and does not depend on the locale. The length check comes first
// because the loop indexes both texts by the length of `a`.
bool same_code(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const YearEndRateRow> year_end_rate_rows() { return kYearEndRates; }

std::optional<YearEndRateRow> year_end_rate_row(std::string_view currency, int year) {
  char prefix[8];
  // Four-digit years keep the prefix at five characters plus the terminator, which fits the buffer
  // and matches the five characters cut from the row's date.
  if (year < 1000 || year > 9999) return std::nullopt;
  std::snprintf(prefix, sizeof prefix, "%04d-", year);
  // Compares the year and not a fixed 31 December, because the last publication can fall earlier:
  // 2022 is found through "2022-12-30".
  for (const auto& r : kYearEndRates)
    if (same_code(r.currency, currency) && r.date.substr(0, 5) == prefix) return r;
  return std::nullopt;
}

std::optional<Decimal> year_end_rate(std::string_view currency, int year) {
  const auto row = year_end_rate_row(currency, year);
  if (!row) return std::nullopt;
  return Decimal::parse_or_zero(row->rate);
}

std::span<const FormVersionRow> form_version_rows() { return kBuiltinFormVersions; }

namespace {
// OMFP 1802/2014 pct. 9 and 13 (as amended): total assets, net turnover and
// the average number of employees.
constexpr EntitySizeRow kEntitySizes[] = {
    {"", "2250000", "4500000", 10, "25000000", "50000000", 50},
};
}  // namespace

std::span<const EntitySizeRow> entity_size_rows() { return kEntitySizes; }

EntitySizeLimits entity_size_limits_on(std::string_view date) {
  // `best` is never null, so some limits always come back; a date before every start would take
  // the first row.
  const EntitySizeRow* best = &kEntitySizes[0];
  for (const auto& r : kEntitySizes)
    if (r.from <= date && r.from >= best->from) best = &r;
  return {Decimal::parse_or_zero(best->small_assets), Decimal::parse_or_zero(best->small_turnover),
          best->small_employees,                        Decimal::parse_or_zero(best->large_assets),
          Decimal::parse_or_zero(best->large_turnover), best->large_employees};
}

namespace {
// Intra-Community acquisitions (10) and the transport legs of an
// intra-Community acquisition (70) are valid 15 days, every other transport 5.
constexpr UitValidityRow kUitValidity[] = {
    {"2022-01-01", "", 5},
    {"2022-01-01", "10", 15},
    {"2022-01-01", "70", 15},
};
}  // namespace

std::span<const UitValidityRow> uit_validity_rows() { return kUitValidity; }

int uit_validity_days(std::string_view transport_date, std::string_view operation) {
  // Keeps two candidates, the latest general row and the latest row for this operation. The
  // operation's own row wins whenever there is one, even if a general row started later. On
  // "2024-05-10", "70" gives 15 and "30" gives 5.
  const UitValidityRow* general = nullptr;
  const UitValidityRow* own = nullptr;
  for (const auto& r : kUitValidity) {
    if (r.from > transport_date) continue;
    if (r.operation.empty()) {
      if (!general || r.from >= general->from) general = &r;
    } else if (r.operation == operation) {
      if (!own || r.from >= own->from) own = &r;
    }
  }
  if (own) return own->days;
  return general ? general->days : 5;
}


namespace {

// Every row has a closed end, so a month after the last `until`, such as 2027-01, has no figures
// until a row is added. The months of two rows must not overlap, as the first match is returned.
constexpr PayrollConstantsRow kPayrollConstants[] = {
    {"2025-01", "2025-12", 4050, 300, 4300, "25", "10", "10", "2.25", {20, 25, 30, 35, 45}, 50, "0.5", 2000},
    {"2026-01", "2026-06", 4050, 300, 4300, "25", "10", "10", "2.25", {20, 25, 30, 35, 45}, 50, "0.5", 2000},
    {"2026-07", "2026-12", 4325, 200, 4600, "25", "10", "10", "2.25", {20, 25, 30, 35, 45}, 50, "0.5", 2000},
};

}  // namespace

std::span<const PayrollConstantsRow> payroll_constants_rows() { return kPayrollConstants; }

std::optional<PayrollConstantsRow> payroll_constants_for(int year, unsigned month) {
  // The limits also guarantee that the key is exactly seven characters, which the buffer of 8 and
  // the fixed view length below rely on.
  if (month < 1 || month > 12 || year < 1 || year > 9999) return std::nullopt;
  char ym[8];
  std::snprintf(ym, sizeof ym, "%04d-%02u", year, month);
  // Both ends are included: "2026-06" still falls in the second row and "2026-07" starts the
  // third.
  const std::string_view key(ym, 7);
  for (const auto& r : kPayrollConstants)
    if (!(key < r.from) && !(r.until < key)) return r;
  return std::nullopt;
}


namespace {

// Fiscal Code art. 31 (losses offset up to 70 % of the fiscal result, OUG
// 115/2023; the program applies it to every year it computes) and art. 25 (4) i) (sponsorship up to 0.75 % of the turnover and
// 20 % of the profit tax).
constexpr ProfitTaxCapsRow kProfitTaxCaps[] = {
    {kEveryEarlierYear, "70", "0.75", "20"},
};

// Fiscal Code art. 41 (4): the annual return is due on 25 June of the next
// year for the income years up to 2025 (Law 296/2020 with the later
// extensions), on 25 March of the next year from income year 2026 on.
constexpr AnnualProfitTaxDueRow kAnnualProfitTaxDue[] = {
    {2016, 25, 6},
    {2026, 25, 3},
};

}  // namespace

std::span<const ProfitTaxCapsRow> profit_tax_caps_rows() { return kProfitTaxCaps; }

std::optional<ProfitTaxCaps> profit_tax_caps_on(std::string_view date) {
  const ProfitTaxCapsRow* best = nullptr;
  for (const auto& r : kProfitTaxCaps)
    if (starts_by(r.from_year, date) && (!best || r.from_year > best->from_year)) best = &r;
  if (!best) return std::nullopt;
  // The percent texts become fractions here: "70", "0.75" and "20" give 0.70, 0.0075 and 0.20,
  // ready to multiply an amount.
  return ProfitTaxCaps{Decimal::parse_or_zero(best->loss_offset_percent).div100(),
                       Decimal::parse_or_zero(best->sponsorship_turnover_percent).div100(),
                       Decimal::parse_or_zero(best->sponsorship_tax_percent).div100()};
}

std::span<const AnnualProfitTaxDueRow> annual_profit_tax_due_rows() { return kAnnualProfitTaxDue; }

std::optional<std::string> annual_profit_tax_due(int income_year) {
  if (income_year < 1 || income_year > 9998) return std::nullopt;
  const AnnualProfitTaxDueRow* best = nullptr;
  // The row is chosen by the income year, not by the year the return falls due: the return for
  // 2025 is due in 2026 but still follows the row from 2016.
  for (const auto& r : kAnnualProfitTaxDue)
    if (r.from_year <= income_year && (!best || r.from_year > best->from_year)) best = &r;
  if (!best) return std::nullopt;
  char buf[16];
  // The year is cut to two digits after the addition, so income year 2099 is written with "00".
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", best->day, best->month, (income_year + 1) % 100);
  return std::string(buf);
}

namespace {
// Five years from 1 July after the end of the financial year.
constexpr DocumentRetentionRow kDocumentRetention[] = {
    {kEveryEarlierYear, 5, 7},
};
}  // namespace

std::span<const DocumentRetentionRow> document_retention_rows() { return kDocumentRetention; }

std::string document_retention_ends(int year) {
  const DocumentRetentionRow* best = &kDocumentRetention[0];
  for (const auto& r : kDocumentRetention)
    if (r.from_year <= year && r.from_year >= best->from_year) best = &r;
  char out[32];
  // The extra 1 is there because the count starts in the year after the financial year: 2020 + 1 +
  // 5 gives 2026, and the month comes from the row.
  std::snprintf(out, sizeof out, "%04d-%02d-01", year + 1 + best->years, best->month);
  return out;
}

bool under_document_retention(std::string_view date, std::string_view today) {
  if (date.size() < 4) return false;
  int year = 0;
  for (int i = 0; i < 4; ++i) {
    // Only the first four characters are checked and read, so whatever follows the year has no
    // effect on the answer.
    if (date[i] < '0' || date[i] > '9') return false;
    year = year * 10 + (date[i] - '0');
  }
  // The comparison is strict, so the end day itself is already free: a document of 2020 is still
  // kept on "2026-06-30" and no longer on "2026-07-01". An empty `today` sorts before every end
  // day and answers true.
  return std::string_view(today) < std::string_view(document_retention_ends(year));
}

}  // namespace tavorin::fiscal
