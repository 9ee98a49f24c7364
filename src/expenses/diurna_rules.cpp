/*
 * Splits a per diem into a part within a daily cap and a taxable rest, for one month or for a
 * range of dates. Both ways take the cap from month_limits, the smaller of a limit based on the
 * allowance and one based on the salary. Segments of a range go through settle_breakdown, which
 * makes them add up to the total, and can then be stored as JSON text and read back. Amounts are
 * rounded to two decimals as they are formed, so small differences arise that the settling step
 * absorbs.
 */
#include "expenses/diurna_rules.h"

#include <chrono>
#include <cstdio>

#include "payroll/calendar.h"
#include "support/dates.h"
#include "support/fiscal_constants.h"
#include "support/text.h"

namespace tavorin::expenses {

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

Decimal r2(const Decimal& d) { return d.round_dp(2); }

std::optional<year_month_day> ymd_of(std::string_view text) { return dates::parse_date_short_parts(text); }

CalendarDate from_ymd(const year_month_day& d) {
  return {static_cast<int>(d.year()), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day())};
}

std::string first_day_text(std::int32_t year, std::uint32_t month) { return period_text(year, month) + "-01"; }


// The daily cap of one month: A, B over the month's working days, the smaller.
struct MonthLimits {
  Decimal a, b, cap;
  std::uint32_t working_days = 0;
  Decimal allowance;
};

// first_day picks the legal allowance in force, both for the effective allowance and for limit A,
// so the two cannot come from different dates.
MonthLimits month_limits(std::int32_t year, std::uint32_t month, std::string_view first_day, const Decimal& salary,
                         const std::optional<std::string>& allowance, const std::optional<std::string>& ceiling) {
  MonthLimits m;
  m.allowance = effective_allowance(allowance, first_day);
  m.a = diurna_limit_a_per_day(m.allowance, ceiling, fiscal::delegation_allowance_on(first_day));
  m.working_days = working_days_in_month(year, month);
  const Decimal three = Decimal::from_int(fiscal::kPerDiemSalaryMultiple);
  // With no working days B is zero, which avoids a division by zero and pulls the cap down with
  // it. Otherwise a multiplied salary of 15000 over 20 working days gives 750.00 a day.
  m.b = m.working_days == 0 ? Decimal{}
                            : Decimal::divide(three * salary, Decimal::from_int(m.working_days), 2);
  m.cap = r2(m.a < m.b ? m.a : m.b);
  return m;
}

}  // namespace

// Text that is empty or not a number counts as 0, so callers that must tell a missing amount from
// a zero one have to check before calling.
Decimal money_or_zero(std::string_view text) { return r2(Decimal::parse(text::trim(text)).value_or(Decimal{})); }

std::optional<CalendarDate> parse_calendar_date(std::string_view text) {
  const auto d = ymd_of(text);
  if (!d) return std::nullopt;
  return from_ymd(*d);
}

std::string calendar_date_text(const CalendarDate& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", d.year, d.month, d.day);
  return buf;
}

// The zero padding makes periods with four-digit years sort as text in date order: "2024-09" comes
// before "2024-10".
std::string period_text(std::int32_t year, std::uint32_t month) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d-%02u", year, month);
  return buf;
}

// Both ends count, so a single day gives 1. Working on day numbers carries the count over month
// ends and leap days: 2024-02-28 to 2024-03-01 gives 3.
std::optional<std::uint32_t> count_delegation_days(std::string_view from, std::string_view to) {
  const auto a = ymd_of(from), b = ymd_of(to);
  if (!a || !b || sys_days(*b) < sys_days(*a)) return std::nullopt;
  return static_cast<std::uint32_t>((sys_days(*b) - sys_days(*a)).count() + 1);
}

// A month outside 1 to 12 answers 0 before the calendar is asked; month_limits tests for that 0.
std::uint32_t working_days_in_month(std::int32_t year, std::uint32_t month) {
  if (month < 1 || month > 12) return 0;
  std::uint32_t n = 0;
  const std::uint32_t len = payroll::days_in_month(year, month);
  for (std::uint32_t d = 1; d <= len; ++d)
    if (payroll::is_working_day(year, month, d)) ++n;
  return n;
}

// A given allowance can lower the legal one but not raise it. None means the legal amount, whereas
// a text that cannot be read counts as 0.
Decimal effective_allowance(const std::optional<std::string>& allowance, std::string_view on_date) {
  const Decimal legal = fiscal::delegation_allowance_on(on_date);
  if (!allowance) return legal;
  const Decimal given = money_or_zero(*allowance);
  return given < legal ? given : legal;
}

// A ceiling replaces the product of factor and allowance instead of merely limiting it, and the
// legal product bounds the outcome either way. With a legal product of 57.50 and an own product of
// 30, a ceiling of 50 gives 50 and a ceiling of 80 gives 57.50.
Decimal diurna_limit_a_per_day(const Decimal& allowance, const std::optional<std::string>& ceiling,
                               const Decimal& legal_allowance) {
  const Decimal factor = Decimal::parse_or_zero(fiscal::kPerDiemTaxFreeFactor);
  const Decimal legal_a = r2(factor * legal_allowance);
  Decimal a = r2(factor * allowance);
  if (ceiling) {
    const auto c = Decimal::parse(text::trim(*ceiling));
    // A ceiling that is zero, negative or unreadable is ignored, and the product of factor and
    // allowance stands.
    if (c && *c > Decimal{}) a = r2(*c);
  }
  return a < legal_a ? a : legal_a;
}

// The whole grant is measured against one month's cap times the days. With a cap of 100 and 3
// days, a grant of 500 splits into 300 and 200, and a grant of 250 stays wholly non-taxable.
DiurnaCalc compute_diurna_split(std::string_view granted_text, std::int64_t days, std::string_view salary_text,
                                std::int32_t year, std::uint32_t month, const std::optional<std::string>& allowance,
                                const std::optional<std::string>& ceiling) {
  const Decimal granted = money_or_zero(granted_text);
  const Decimal salary = money_or_zero(salary_text);
  const auto m = month_limits(year, month, first_day_text(year, month), salary, allowance, ceiling);
  DiurnaCalc c;
  c.granted = granted;
  c.limit_a = m.a;
  c.limit_b = m.b;
  c.cap = m.cap;
  c.working_days = m.working_days;
  c.allowance = m.allowance;
  // Zero or negative days give a limit of 0, which makes a positive grant taxable in full.
  const Decimal limit = days > 0 ? r2(m.cap * Decimal::from_int(days)) : Decimal{};
  c.non_taxable = r2(granted < limit ? granted : limit);
  // A negative grant would pass the comparison above as the smaller value; here and below both
  // parts are held at 0.
  if (c.non_taxable < Decimal{}) c.non_taxable = Decimal{};
  const Decimal rest = granted - c.non_taxable;
  c.taxable = r2(rest < Decimal{} ? Decimal{} : rest);
  return c;
}

std::vector<DiurnaMonthSegment> diurna_breakdown_by_month(std::string_view from, std::string_view to,
                                                          const Decimal& per_day, std::string_view salary_text,
                                                          const std::optional<std::string>& allowance,
                                                          const std::optional<std::string>& ceiling) {
  std::vector<DiurnaMonthSegment> out;
  const auto a = ymd_of(from), b = ymd_of(to);
  if (!a || !b || sys_days(*b) < sys_days(*a)) return out;
  const Decimal salary = money_or_zero(salary_text);
  struct Span {
    CalendarDate first;
    std::uint32_t days = 0;
  };
  std::vector<Span> spans;
  // Each turn covers one calendar month, from d to the month's end or the end of the range,
  // whichever is earlier. 2024-01-30 to 2024-03-02 gives spans of 2, 29 and 2 days.
  for (sys_days d = sys_days(*a); d <= sys_days(*b);) {
    const auto cd = from_ymd(year_month_day(d));
    const std::uint32_t len = payroll::days_in_month(cd.year, cd.month);
    // The days of this month that the delegation covers, without walking them one by one.
    const auto month_end = sys_days(year_month_day(std::chrono::year(cd.year), std::chrono::month(cd.month),
                                                   std::chrono::day(len)));
    const auto last = month_end < sys_days(*b) ? month_end : sys_days(*b);
    spans.push_back({cd, static_cast<std::uint32_t>((last - d).count() + 1)});
    // The day after the span is either the first of the next month or past the end, which stops
    // the loop.
    d = last + std::chrono::days(1);
  }
  for (const auto& s : spans) {
    const std::string first = calendar_date_text(s.first);
    // The legal allowance is looked up on the first day travelled in this month, while
    // compute_diurna_split looks it up on the 1st. They can differ only in the first span, as
    // later ones begin on the 1st.
    const auto m = month_limits(s.first.year, s.first.month, first, salary, allowance, ceiling);
    DiurnaMonthSegment seg;
    seg.period = period_text(s.first.year, s.first.month);
    seg.limit_a = m.a;
    seg.limit_b = m.b;
    seg.cap = m.cap;
    seg.days = s.days;
    seg.working_days = m.working_days;
    const Decimal limit = r2(m.cap * Decimal::from_int(s.days));
    // Rounded month by month from the daily amount, so the months need not add up to the original
    // grant: 100 over 3 days at 33.33 gives 99.99.
    seg.granted = r2(per_day * Decimal::from_int(s.days));
    seg.non_taxable = r2(seg.granted < limit ? seg.granted : limit);
    if (seg.non_taxable < Decimal{}) seg.non_taxable = Decimal{};
    const Decimal rest = seg.granted - seg.non_taxable;
    seg.excess = r2(rest < Decimal{} ? Decimal{} : rest);
    out.push_back(std::move(seg));
  }
  return out;
}

// Finds the difference between the total and all the parts and puts it on the last month. For a
// total of 100.00 with months of 66.66 and 33.33 and no excess, the last one becomes 33.34.
// Without months the answer stays at its defaults, whatever the total.
StoredSplit settle_breakdown(const Decimal& total, const std::vector<DiurnaMonthSegment>& months) {
  StoredSplit s;
  if (months.empty()) return s;
  Decimal n, x;
  for (const auto& m : months) {
    n += m.non_taxable;
    x += m.excess;
  }
  const Decimal r = r2(total - n - x);
  std::vector<Decimal> nontax, excess;
  for (const auto& m : months) {
    nontax.push_back(m.non_taxable);
    excess.push_back(m.excess);
  }
  // What the per-day rounding left over goes on the last month, on its
  // non-taxable part; a shortfall larger than that part comes off the excess.
  if (r2(nontax.back() + r) < Decimal{}) {
    // The running sum moves together with the month's value, here and in the other branch, so the
    // stored totals equal the sum of the segments. A last month with 0.00 non-taxable and 50.00
    // excess, short by 0.01, ends with 49.99.
    excess.back() = r2(excess.back() + r);
    x = r2(x + r);
  } else {
    nontax.back() = r2(nontax.back() + r);
    n = r2(n + r);
  }
  for (std::size_t i = 0; i < months.size(); ++i)
    s.segments.push_back({months[i].period, support::two_decimals(nontax[i]), support::two_decimals(excess[i])});
  s.non_taxable = r2(n);
  s.taxable = r2(x);
  return s;
}

// Amounts are written as JSON strings, which keeps their two decimals exact;
// parse_diurna_breakdown accepts them in no other form.
std::string breakdown_json_text(const std::vector<BreakdownSegment>& segments) {
  Json a = Json::array();
  for (const auto& s : segments) {
    Json o = Json::object();
    o["period"] = s.period;
    o["nontax"] = s.nontax;
    o["excess"] = s.excess;
    a.push_back(std::move(o));
  }
  return a.dump();
}

std::optional<std::vector<BreakdownSegment>> parse_diurna_breakdown(std::string_view text) {
  // With exceptions switched off, malformed text yields a discarded value, which the next line
  // turns into an empty answer.
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_array()) return std::nullopt;
  std::vector<BreakdownSegment> out;
  for (const auto& e : j) {
    // One bad element voids the whole list, so a caller does not get a partial breakdown that
    // looks complete. An empty array is valid and gives an empty list. The amounts are checked for
    // being strings, not for being numbers.
    if (!e.is_object()) return std::nullopt;
    const auto p = e.find("period"), n = e.find("nontax"), x = e.find("excess");
    if (p == e.end() || n == e.end() || x == e.end() || !p->is_string() || !n->is_string() || !x->is_string())
      return std::nullopt;
    out.push_back({p->get<std::string>(), n->get<std::string>(), x->get<std::string>()});
  }
  return out;
}

// Money goes out as text with two decimals, while the working days stay a JSON number.
Json diurna_calc_json(const DiurnaCalc& c) {
  Json j = Json::object();
  j["diurnaAcordata"] = support::two_decimals(c.granted);
  j["diurnaNeimpozabila"] = support::two_decimals(c.non_taxable);
  j["diurnaImpozabila"] = support::two_decimals(c.taxable);
  j["limitAZi"] = support::two_decimals(c.limit_a);
  j["limitBZi"] = support::two_decimals(c.limit_b);
  j["capZi"] = support::two_decimals(c.cap);
  j["workingDaysUsed"] = c.working_days;
  j["diurnaInterna"] = support::two_decimals(c.allowance);
  return j;
}

}  // namespace tavorin::expenses
