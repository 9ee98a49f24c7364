// Killed in the middle of taking in an SPV invoice: no received invoice
// without its VAT lines, and the next start takes the message in whole.
#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

#include "db/sqlite.h"
#include "fakes/anaf_fake.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"
#include "support/spv_zip.h"

namespace {

using tavorin::fixture::Serve;

// Opens a fresh connection for each call, so it reads what is committed in data.db even while no
// server is running. Only the first column of the first row counts: no row or an SQL NULL gives
// "NULL", and an integer becomes text, so a count of 0 compares as "0".
std::string one(const std::filesystem::path& data, const std::string& sql) {
  auto c = tavorin::db::Connection::open((data / "data.db").string());
  auto st = c.prepare(sql);
  if (!st.step() || st.is_null(0)) return "NULL";
  return st.column_type(0) == SQLITE_INTEGER ? std::to_string(st.get_int(0)) : st.get_text(0);
}

// Declared before the servers in the test, so the fake outlives both of them. The destructor
// clears the variables again, or later tests in this process would still be pointed at a fake that
// is gone.
struct Env {
  tavorin::fakes::FakeAnaf anaf;
  Env() {
    anaf.apply_env();
    anaf.accept_refresh_token("seed-ref");  // as issued by an earlier sign-in
  }
  ~Env() {
    for (const char* v : {"TAVORIN_ANAF_API_ROOT", "TAVORIN_ANAF_OAUTH_ROOT", "TAVORIN_ANAF_SPVWS_ROOT",
                          "TAVORIN_ANAF_CA_FILE", "TAVORIN_ANAF_DOMAIN"})
      unsetenv(v);
  }
};

// Needed after each start, the second one included, and it returns void because the ASSERT macros
// demand it.
void ready(Serve& s) {
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto r = s.post("/test/anaf/tokens", R"({"companyId":"c-1","refreshToken":"seed-ref"})");
  ASSERT_EQ(r.first, 200) << r.second;
}

constexpr const char* kSync = R"({"companyId":"c-1","testMode":false})";

TEST(BackgroundCrash, KilledDuringIntakeLeavesNoHalfInvoiceAndTheNextStartTakesItIn) {
  Env env;
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  env.anaf.add_received("12345674", tavorin::fixture::received_ubl("RO111", "Furnizor SRL", "173.50", true));
  {
    Serve s(data, {"--test-hooks"});
    {
      auto c = tavorin::db::Connection::open((data / "data.db").string());
      c.exec("INSERT INTO companies (id, cui, legal_name, address, city, county, country, is_active) VALUES "
             "('c-1', 'RO12345674', 'Alfa SRL', 'Str. 1', 'Cluj-Napoca', 'Cluj', 'RO', 1)");
    }
    ready(s);
    // Armed before the request is sent; otherwise the intake could commit before the pause exists.
    ASSERT_EQ(s.post("/test/pause", R"({"name":"spv.intake.before_commit"})").first, 200);
    // The post blocks while the server is held at the pause, so it needs a thread of its own.
    std::thread syncing([&] { s.post("/ipc/anaf_sync_spv", kSync, std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":"spv.intake.before_commit","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":"spv.intake.before_commit","reached":true})");
    kill(s.pid, SIGKILL);
    // A negative value means death by signal: the process neither finished the commit nor shut
    // down in order.
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    // The kill comes first, as the paused server would not answer. The join must come before the
    // thread object goes out of scope, since destroying a joinable thread terminates the test
    // program.
    syncing.join();
  }
  EXPECT_EQ(one(data, "SELECT COUNT(*) FROM received_invoices"), "0");
  EXPECT_EQ(one(data, "SELECT COUNT(*) FROM received_invoice_vat_lines"), "0");
  // The claim outlives the kill while the invoice rows do not, so it was committed apart from the
  // intake's transaction.
  EXPECT_EQ(one(data, "SELECT COUNT(*) FROM spv_claims_pending"), "1") << "the claim was open when the process died";

  Serve s(data, {"--test-hooks"});
  ready(s);
  EXPECT_EQ(one(data, "SELECT COUNT(*) FROM notifications WHERE notification_type = 'SPV_MESSAGE'"), "0")
      << "the start gives the interrupted claim back";
  // The answer 1 counts the message taken in, which shows that the claim left by the killed
  // process no longer blocks it.
  EXPECT_EQ(s.post("/ipc/anaf_sync_spv", kSync), std::make_pair(200, std::string("1")));
  EXPECT_EQ(one(data, "SELECT COUNT(*) FROM received_invoices"), "1");
  EXPECT_EQ(one(data, "SELECT COUNT(*) FROM received_invoice_vat_lines"), "2");
  EXPECT_EQ(one(data, "SELECT COUNT(*) FROM spv_claims_pending"), "0");
}

}  // namespace
