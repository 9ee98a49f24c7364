// The program killed in the middle of sending an e-Transport declaration:
// while the authority holds its answer (the declaration is filed there),
// after the mark but before the request left, and before the mark. After
// the next start and a status pass the register holds each filed declaration
// once, with its code, and nothing was ever uploaded twice.
//
// Each pause point is killed TAVORIN_ETRANSPORT_CRASH_KILLS times (default 2,
// one declaration per kill); longer runs by hand with a larger number.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "db/sqlite.h"
#include "fakes/anaf_fake.h"
#include "support/app_fixture.h"
#include "support/clock.h"
#include "support/serve_process.h"

using tavorin::fixture::Serve;
using Reply = tavorin::fakes::FakeAnaf::Reply;
using Endpoint = tavorin::fakes::FakeAnaf::Endpoint;
using Json = nlohmann::ordered_json;

namespace {

int kills() {
  const char* v = std::getenv("TAVORIN_ETRANSPORT_CRASH_KILLS");
  const int n = v ? std::atoi(v) : 2;
  return n < 1 ? 1 : n;
}

void seed_company(const std::filesystem::path& data) {
  auto c = tavorin::db::Connection::open((data / "data.db").string());
  c.exec("INSERT INTO companies (id, cui, legal_name, address, city, county, country, vat_payer, is_active) VALUES "
         "('c-1', 'RO12345674', 'Alfa Software SRL', 'Str. Memorandumului 28', 'Cluj-Napoca', 'Cluj', 'RO', 1, 1)");
}

std::string row(const std::filesystem::path& data, const std::string& sql) {
  auto c = tavorin::db::Connection::open((data / "data.db").string());
  auto st = c.prepare(sql);
  if (!st.step()) return "none";
  if (st.is_null(0)) return "NULL";
  return st.column_type(0) == SQLITE_INTEGER ? std::to_string(st.get_int(0)) : st.get_text(0);
}

// The declaration of the n-th kill: its own vehicle, so each is a declaration of its own.
std::string submit_body(int n) {
  Json d = Json::parse(R"({
    "codDeclarant": "RO12345674", "codTipOperatiune": "30",
    "goods": [{"codScopOperatiune": "101", "codTarifar": "1001", "denumireMarfa": "Grâu", "cantitate": 1000,
               "codUnitateMasura": "KGM", "greutateNeta": 1000, "greutateBruta": 1020, "valoareLeiFaraTva": 15000}],
    "partner": {"codTara": "RO", "cod": "18547290", "denumire": "Beta Comerț SA"},
    "transport": {"nrVehicul": "B100ABC", "codTaraOrgTransport": "RO", "codOrgTransport": "12345674",
                  "denumireOrgTransport": "Alfa Software SRL", "dataTransport": ""},
    "locStart": {"codJudet": 12, "denumireLocalitate": "Cluj-Napoca", "denumireStrada": "Str. Memorandumului"},
    "locFinal": {"codJudet": 22, "denumireLocalitate": "Iași", "denumireStrada": "Bd. Independenței"},
    "documents": [{"tipDocument": "20", "numarDocument": "FCT-0007", "dataDocument": "2026-12-15"}]})");
  d["transport"]["nrVehicul"] = "B" + std::to_string(100 + n) + "ABC";
  // Tomorrow on Romania's calendar: the program's clock is the real one here.
  const tavorin::LocalDateTime l =
      tavorin::to_local(tavorin::Clock::time_point(std::chrono::seconds(std::time(nullptr) + 86400)));
  char day[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", l.year, l.month, l.day);
  d["transport"]["dataTransport"] = day;
  return Json{{"companyId", "c-1"}, {"declaration", d}, {"testMode", true}}.dump();
}

struct Env {
  tavorin::fakes::FakeAnaf anaf;
  Env() {
    anaf.apply_env();
    anaf.accept_refresh_token("seed-ref");
  }
  ~Env() {
    for (const char* v : {"TAVORIN_ANAF_API_ROOT", "TAVORIN_ANAF_OAUTH_ROOT", "TAVORIN_ANAF_SPVWS_ROOT",
                          "TAVORIN_ANAF_CA_FILE", "TAVORIN_ANAF_DOMAIN"})
      unsetenv(v);
  }
};

void start(Serve& s, const std::filesystem::path& data, bool seed = false) {
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  if (seed) seed_company(data);
  auto r = s.post("/test/anaf/tokens", R"({"companyId":"c-1","refreshToken":"seed-ref"})");
  ASSERT_EQ(r.first, 200) << r.second;
}

// Starts the program, sends declaration n until `point` is reached (or the
// fake holds the answer), and kills it there.
void kill_at(Env& env, const std::filesystem::path& data, int n, const std::string& point, bool seed) {
  Serve s(data, {"--test-hooks"});
  start(s, data, seed);
  if (!point.empty()) {
    ASSERT_EQ(s.post("/test/pause", Json{{"name", point}}.dump()).first, 200);
  }
  const int before = env.anaf.et_upload_requests();
  std::thread sender([&] { s.post("/ipc/etransport_submit", submit_body(n), std::chrono::seconds(30)); });
  if (point.empty()) {
    for (int i = 0; i < 400 && env.anaf.et_upload_requests() == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(env.anaf.et_upload_requests(), before + 1);
  } else {
    auto reached = s.post("/test/pause/wait", Json{{"name", point}, {"timeoutMs", 20000}}.dump());
    EXPECT_EQ(reached.second, Json({{"name", point}, {"reached", true}}).dump());
  }
  kill(s.pid, SIGKILL);
  EXPECT_EQ(s.wait_exit(), -SIGKILL);
  env.anaf.release();
  sender.join();
}

void run_pass(Serve& s) {
  auto r = s.post("/test/task/run", R"({"name":"etransport_status"})", std::chrono::seconds(30));
  ASSERT_EQ(r.first, 200) << r.second;
}

}  // namespace

TEST(EtransportCrash, KilledWhileAnafHoldsTheAnswerTheNextStartAdoptsTheFiling) {
  Env env;
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const int n = kills();
  for (int i = 0; i < n; ++i) {
    env.anaf.push(Endpoint::EtUpload, Reply::hold());  // filed, the answer held back
    kill_at(env, data, i, "", i == 0);
  }
  // Each start took the rows an earlier kill left out of flight; the last kill's is still marked.
  EXPECT_EQ(row(data, "SELECT COUNT(*) FROM etransport_declarations WHERE state IN ('UPLOAD_STARTED', 'UNCONFIRMED')"),
            std::to_string(n));
  EXPECT_EQ(row(data, "SELECT COUNT(*) FROM etransport_declarations WHERE state = 'UPLOAD_STARTED'"), "1");

  Serve s(data, {"--test-hooks"});
  start(s, data);
  // The start-up step took them out of flight; the pass finds them in the list.
  EXPECT_EQ(row(data, "SELECT COUNT(*) FROM etransport_declarations WHERE state = 'UNCONFIRMED'"), std::to_string(n));
  run_pass(s);
  EXPECT_EQ(row(data, "SELECT COUNT(*) FROM etransport_declarations WHERE state = 'SUBMITTED' AND uit IS NOT NULL"),
            std::to_string(n));
  const auto uploads = env.anaf.et_uploads();
  ASSERT_EQ(static_cast<int>(uploads.size()), n);
  EXPECT_EQ(row(data, "SELECT uit FROM etransport_declarations WHERE vehicle = 'B100ABC'"), uploads[0].uit);
  // Sending one of them again is refused with its code; nothing leaves.
  auto again = s.post("/ipc/etransport_submit", submit_body(0));
  EXPECT_NE(again.second.find(uploads[0].uit), std::string::npos) << again.second;
  EXPECT_EQ(env.anaf.et_upload_requests(), n);
}

TEST(EtransportCrash, KilledAfterTheMarkBeforeTheRequestLeftItIsReleasedAfterAnEmptyList) {
  Env env;
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const int n = kills();
  for (int i = 0; i < n; ++i) kill_at(env, data, i, "etransport.submit.before_upload", i == 0);
  EXPECT_EQ(env.anaf.et_upload_requests(), 0);

  Serve s(data, {"--test-hooks"});
  start(s, data);
  run_pass(s);  // the list is empty, but the marks are too recent to release
  EXPECT_EQ(row(data, "SELECT COUNT(*) FROM etransport_declarations WHERE state = 'UNCONFIRMED'"), std::to_string(n));
  ASSERT_EQ(s.post("/test/clock", R"({"advanceSecs":400})").first, 200);
  run_pass(s);
  EXPECT_EQ(row(data, "SELECT COUNT(*) FROM etransport_declarations"), "0");
  EXPECT_EQ(row(data, "SELECT COUNT(*) FROM notifications WHERE notification_type = 'etransport'"), std::to_string(n));
  // Released: sent now, once.
  auto sent = s.post("/ipc/etransport_submit", submit_body(0));
  EXPECT_NE(sent.second.find("index_incarcare"), std::string::npos) << sent.second;
  EXPECT_EQ(env.anaf.et_upload_requests(), 1);
}

TEST(EtransportCrash, KilledBeforeTheMarkNothingIsKeptOrSent) {
  Env env;
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const int n = kills();
  for (int i = 0; i < n; ++i) kill_at(env, data, i, "etransport.submit.before_mark", i == 0);
  EXPECT_EQ(row(data, "SELECT COUNT(*) FROM etransport_declarations"), "0");
  EXPECT_EQ(env.anaf.et_upload_requests(), 0);
}
