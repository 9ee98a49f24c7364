// The activity log of a company: its invoice, company and recurring-template
// actions from the audit log, plus the background task runs of the whole
// installation. Read-only.
#include <cstdio>

#include "commands/families.h"
#include "db/audit.h"
#include "support/csv.h"

namespace tavorin::cmd {

namespace {

using Entry = db::ActivityEntry;

// Days since 1970-01-01 to a proleptic Gregorian date.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

std::string utc_time_text(std::int64_t t) {
  // Four-digit years only; anything beyond is written as the number itself.
  constexpr std::int64_t kMin = -62167219200;  // 0000-01-01 00:00:00
  constexpr std::int64_t kMax = 253402300799;  // 9999-12-31 23:59:59
  if (t < kMin || t > kMax) return std::to_string(t);
  std::int64_t days = t / 86400, secs = t % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                static_cast<long long>(secs % 60));
  return buf;
}

Json get_activity_log(Ctx&, AppState& state, std::string company_id) {
  Json out = Json::array();
  for (auto& e : db::list_activity_entries(*state.pool, company_id, 50)) {
    Json j = Json::object();
    j["id"] = e.id;
    j["entityId"] = e.entity_id;
    j["metadata"] = e.metadata;
    j["createdAt"] = e.created_at;
    out.push_back(std::move(j));
  }
  return out;
}

Json export_activity_log_csv(Ctx&, AppState& state, std::string company_id) {
  std::string csv = "\xEF\xBB\xBF" "ID,Task,Rezultat,Timp\r\n";
  for (auto& e : db::list_activity_entries(*state.pool, company_id, 500)) {
    // The task name is quoted like the result, so a comma or a line break in
    // it cannot split the row.
    csv += e.id + "," + csv::quoted(csv::formula_guard(e.entity_id)) + "," + csv::quoted(csv::formula_guard(e.metadata)) + "," +
           utc_time_text(e.created_at) + "\r\n";
  }
  return csv;
}

}  // namespace

static void register_activity_commands(CommandTable& t) {
  t.add("get_activity_log", Mode::Async, get_activity_log, {"state", "companyId"});
  t.add("export_activity_log_csv", Mode::Async, export_activity_log_csv, {"state", "companyId"});
}

const FamilyRegistrar kFamily("activity", register_activity_commands);

}  // namespace tavorin::cmd
