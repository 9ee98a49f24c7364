// The program killed in the middle of a depreciation run or a disposal leaves
// all or nothing: the month's register rows and its journal together, or the
// disposal journal, the reserve transfer and the register's mark together.
// TAVORIN_ASSET_CRASH_ROUNDS asks for more kills per pause point (default 1).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::Serve;

namespace {

// Opens its own connection to the file, so the test can read the books with no server running.
// Everything comes back as text: a count of 0 is "0", and both a missing row and a NULL first
// column give "NULL", so a query that finds nothing fails a comparison instead of passing as
// empty.
std::string one_text(const std::filesystem::path& db, const std::string& sql) {
  auto c = tavorin::db::Connection::open(db.string());
  auto st = c.prepare(sql);
  if (!st.step() || st.is_null(0)) return "NULL";
  if (st.column_type(0) == SQLITE_INTEGER) return std::to_string(st.get_int(0));
  return st.get_text(0);
}

// atoi gives 0 for text that is no number, so "abc", "0" and "-3" all end as 1: no setting can
// turn the kills off.
int rounds() {
  const char* v = std::getenv("TAVORIN_ASSET_CRASH_ROUNDS");
  const int n = v ? std::atoi(v) : 1;
  return n < 1 ? 1 : n;
}

struct Step {
  std::string point;
  std::string command;
  std::string args;  // "$co" and "$asset" are replaced
  // Each part of the step adds one digit, so a value such as "10" shows which part was saved
  // without the other.
  std::string all_or_nothing;  // one SQL text: "0" before, "1" after a complete step
};

// The pause is armed before the command is sent, else the command could run past it. The command
// blocks at the pause, so it is posted from a second thread, which borrows the arguments by
// reference and must be joined before this returns.
void kill_at(Serve& s, const Step& step, const std::string& body) {
  ASSERT_EQ(s.post("/test/pause", R"({"name":")" + step.point + R"("})").first, 200);
  std::thread killed([&] { s.post("/ipc/" + step.command, body, std::chrono::seconds(30)); });
  auto reached = s.post("/test/pause/wait", R"({"name":")" + step.point + R"(","timeoutMs":20000})");
  EXPECT_EQ(reached.second, R"({"name":")" + step.point + R"(","reached":true})");
  // SIGKILL can't be caught: no handler or destructor of the server runs, and only what had
  // reached the files remains.
  kill(s.pid, SIGKILL);
  EXPECT_EQ(s.wait_exit(), -SIGKILL);
  killed.join();
}

}  // namespace

TEST(AssetCrash, KilledRunsAndDisposalsLeaveAllOrNothing) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db = data / "data.db";
  std::string co, asset;
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    auto c = s.post("/ipc/create_company",
                    R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
    ASSERT_EQ(c.first, 200) << c.second;
    co = Json::parse(c.second)["id"];
    auto a = s.post("/ipc/create_fixed_asset",
                    R"({"companyId":")" + co +
                        R"(","input":{"assetCode":"MF-1","accountId":"2131","description":"Strung","dateOfAcquisition":"2024-05-10","acquisitionCost":"10000.00","lifeMonths":60}})");
    ASSERT_EQ(a.first, 200) << a.second;
    asset = Json::parse(a.second)["id"];
    for (const char* m : {"06", "07", "08"})
      ASSERT_EQ(s.post("/ipc/run_depreciation", R"({"companyId":")" + co + R"(","periodFrom":"2024-)" + m +
                                                   R"(-01","periodTo":"2024-)" + m + R"(-28"})")
                    .first,
                200);
    // The fair value is above the 10000.00 cost, and the disposal steps below count the RREAL-
    // journal that must follow from it.
    auto r = s.post("/ipc/revalue_fixed_asset", R"({"companyId":")" + co + R"(","assetId":")" + asset +
                                                    R"(","fairValue":"11000","revaluationDate":"2024-08-31"})");
    ASSERT_EQ(r.first, 200) << r.second;
  }
  // The order matters: September's run is completed before the October disposal is tried. The
  // subqueries on fixed_assets name no id because the books hold a single asset.
  const std::vector<Step> steps = {
      {"assets.run.after_register", "run_depreciation",
       R"({"companyId":"$co","periodFrom":"2024-09-01","periodTo":"2024-09-30"})",
       "SELECT (SELECT COUNT(*) FROM gl_journal WHERE source_type = 'DEPREC' AND source_id = '2024-09-01_2024-09-30') "
       "|| (SELECT COUNT(*) FROM asset_depreciation WHERE period = '2024-09')"},
      {"assets.dispose.after_journal", "dispose_asset", R"({"companyId":"$co","assetId":"$asset","disposalDate":"2024-10-31"})",
       "SELECT (SELECT COUNT(*) FROM gl_journal WHERE source_type = 'DISPOSAL') || (SELECT COUNT(*) FROM gl_journal "
       "WHERE source_id LIKE 'RREAL-%') || (SELECT 1 - active FROM fixed_assets)"},
      {"assets.dispose.after_reserve", "dispose_asset", R"({"companyId":"$co","assetId":"$asset","disposalDate":"2024-10-31"})",
       "SELECT (SELECT COUNT(*) FROM gl_journal WHERE source_type = 'DISPOSAL') || (SELECT COUNT(*) FROM gl_journal "
       "WHERE source_id LIKE 'RREAL-%') || (SELECT 1 - active FROM fixed_assets)"},
  };
  // Searches from the start after each replacement, so it ends only because the ids put in don't
  // contain the keys themselves.
  auto fill = [&](std::string text) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"$co", co}, {"$asset", asset}})
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) text.replace(at, key.size(), value);
    return text;
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& step = steps[i];
    SCOPED_TRACE(step.point);
    // For the three steps this is true, false, true: the disposal must not complete after its
    // first point, or the second would find the asset already disposed of.
    const bool last_of_kind = i + 1 == steps.size() || steps[i + 1].command != step.command;
    const std::string before = step.command == "run_depreciation" ? "00" : "000";
    for (int k = 0; k < rounds(); ++k) {
      Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0) << s.first_line;
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      kill_at(s, step, fill(step.args));
      EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
      // The pause lies after a part of the writes, so the old value here means that part was
      // undone with the rest.
      EXPECT_EQ(one_text(db, step.all_or_nothing), before);
    }
    if (!last_of_kind) continue;
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    // The same command after the kills must run through and count each part exactly once.
    auto done = s.post("/ipc/" + step.command, fill(step.args));
    ASSERT_EQ(done.first, 200) << done.second;
    EXPECT_EQ(one_text(db, step.all_or_nothing), step.command == "run_depreciation" ? "11" : "111");
  }
}
