/*
 * Decodes the arguments of a D406 request and turns a year with an optional month or quarter into
 * inclusive first and last dates, the months to lock and a filing period. The two decoders check
 * only shape and types; the ranges of month and quarter are checked in saft_period_bounds, which
 * throws a validation error. parse_year_month goes the other way, from date text back to numbers.
 */
#include "declarations/saft/saft_params.h"

#include <cstdio>

#include "error/app_error.h"

namespace tavorin::decl::saft {

namespace {

// An array is read by position and anything else by key, so each index must match the field's
// place in the array form. In a short array, a missing optional becomes nullopt and a missing
// required field throws.
template <class T>
T item(const Json& v, std::size_t i, const char* key) {
  if (v.is_array()) {
    if (i >= v.size()) {
      if constexpr (args::is_optional<T>::value) return std::nullopt;
      throw args::DecodeError(std::string("missing field `") + key + "`");
    }
    return args::decode<T>(v[i]);
  }
  return args::field<T>(v, key);
}

std::string day(long long y, int m, int d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld-%02d-%02d", y, m, d);
  return buf;
}

std::string month_key(long long y, int m) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02d", y, m);
  return buf;
}

}  // namespace

SaftOfficialParams SaftOfficialParams::decode(const Json& v) {
  if (!v.is_array()) args::expect_object(v, "SaftOfficialParams");
  SaftOfficialParams p;
  p.company_id = item<std::string>(v, 0, "companyId");
  p.year = item<std::int32_t>(v, 1, "year");
  p.month = item<std::optional<std::int32_t>>(v, 2, "month");
  p.quarter = item<std::optional<std::int32_t>>(v, 3, "quarter");
  p.dest_path = item<std::string>(v, 4, "destPath");
  return p;
}

SaftParams SaftParams::decode(const Json& v) {
  args::expect_object(v, "SaftParams");
  SaftParams p;
  p.company_id = args::field<std::string>(v, "companyId");
  p.year = args::field<std::int32_t>(v, "year");
  p.month = args::field<std::optional<std::int32_t>>(v, "month");
  return p;
}

// Century years are leap only when divisible by 400: 2000 gives 29, 1900 gives 28. Any other month
// number falls to 31, so callers check the range first.
int last_day_of_month(int year, int month) {
  switch (month) {
    case 2: return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}

// A quarter wins over a month given with it; with neither, the period is the whole year.
Period saft_period_bounds(std::int32_t year, std::optional<std::int32_t> month, std::optional<std::int32_t> quarter) {
  Period p;
  if (quarter) {
    if (*quarter < 1 || *quarter > 4) throw AppError::validation("Trimestrul D406 trebuie să fie 1-4.");
    // First month of the quarter: 2 gives 4, so 2024 runs from 2024-04-01 to 2024-06-30 and locks
    // three months.
    const int m0 = 3 * *quarter - 2;
    p.first = day(year, m0, 1);
    p.last = day(year, m0 + 2, last_day_of_month(year, m0 + 2));
    for (int m = m0; m < m0 + 3; ++m) p.lock_months.push_back(month_key(year, m));
  } else if (!month) {
    p.first = day(year, 1, 1);
    p.last = day(year, 12, 31);
    p.annual = true;
    p.filing_period = std::to_string(year);
    // Returns early because lock_months is empty here and front() below needs an element.
    return p;
  } else {
    if (*month < 1 || *month > 12) throw AppError::validation("Luna D406 trebuie să fie 1-12.");
    p.first = day(year, *month, 1);
    p.last = day(year, *month, last_day_of_month(year, *month));
    p.lock_months.push_back(month_key(year, *month));
  }
  // A quarter is filed under its first month, such as 2024-04.
  p.filing_period = p.lock_months.front();
  return p;
}

// Reads only the first seven characters, so a full date works too: "2024-03-15" gives {2024, 3}.
std::pair<long long, long long> parse_year_month(std::string_view d) {
  auto fail = [&]() -> std::pair<long long, long long> {
    throw AppError::other("perioadă invalidă: " + std::string(d));
  };
  if (d.size() < 7) return fail();
  std::string_view y = d.substr(0, 4);
  bool neg = false;
  if (y[0] == '+' || y[0] == '-') {
    neg = y[0] == '-';
    y.remove_prefix(1);
  }
  if (y.empty()) return fail();
  long long year = 0;
  for (char ch : y) {
    if (ch < '0' || ch > '9') return fail();
    year = year * 10 + (ch - '0');
  }
  if (d[5] < '0' || d[5] > '9' || d[6] < '0' || d[6] > '9') return fail();
  return {neg ? -year : year, (d[5] - '0') * 10 + (d[6] - '0')};
}

}  // namespace tavorin::decl::saft
