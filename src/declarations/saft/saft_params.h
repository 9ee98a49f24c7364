#pragma once
// The arguments of the D406 commands and the period they name.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/json_args.h"

namespace tavorin::decl::saft {

using Json = nlohmann::ordered_json;

// `params` of the official commands: an object, or its five values as an
// array in this order (companyId, year, month, quarter, destPath).
struct SaftOfficialParams {
  std::string company_id;
  std::int32_t year = 0;
  std::optional<std::int32_t> month, quarter;
  std::string dest_path;
  static SaftOfficialParams decode(const Json& v);
};

// `params` of the simple extract.
struct SaftParams {
  std::string company_id;
  std::int32_t year = 0;
  std::optional<std::int32_t> month;
  static SaftParams decode(const Json& v);
};

struct Period {
  std::string first, last;  // YYYY-MM-DD
  bool annual = false;
  std::string filing_period;             // "YYYY-MM" (a quarter's first month) or the year
  std::vector<std::string> lock_months;  // every month the file declares; none for a year
};

// A quarter wins over a month; neither is the year. Validation "Trimestrul
// D406 trebuie să fie 1-4." for a quarter outside 1..4, "Luna D406 trebuie să
// fie 1-12." for a month outside 1..12.
Period saft_period_bounds(std::int32_t year, std::optional<std::int32_t> month, std::optional<std::int32_t> quarter);

int last_day_of_month(int year, int month);

// The year (first four characters, a sign allowed) and the month (sixth and
// seventh, two digits) of a period day; Other "perioadă invalidă: {day}".
std::pair<long long, long long> parse_year_month(std::string_view day);

}  // namespace tavorin::decl::saft
