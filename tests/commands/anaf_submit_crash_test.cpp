// The program killed in the middle of sending an invoice to e-Factura: while
// the authority holds its answer (the invoice is filed there), and before
// the request left. The next start never sends it twice.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "db/sqlite.h"
#include "fakes/anaf_fake.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"

using tavorin::fixture::Serve;
using Reply = tavorin::fakes::FakeAnaf::Reply;
using Endpoint = tavorin::fakes::FakeAnaf::Endpoint;

namespace {

// One company with a customer and a draft, written straight into the data
// folder of a running program.
void seed_books(const std::filesystem::path& data) {
  auto c = tavorin::db::Connection::open((data / "data.db").string());
  c.exec(
      "INSERT INTO companies (id, cui, legal_name, address, city, county, country, vat_payer, iban, is_active) VALUES "
      "('c-1', 'RO12345674', 'Alfa Software SRL', 'Str. Memorandumului 28', 'Cluj-Napoca', 'Cluj', 'RO', 1, "
      "'RO49AAAA1B31007593840000', 1);"
      "INSERT INTO contacts (id, company_id, contact_type, cui, legal_name, vat_payer, address, city, county, country) "
      "VALUES ('k-1', 'c-1', 'CUSTOMER', 'RO18547290', 'Beta Comerț SA', 1, 'Bd. Independenței 12', 'Iași', 'Iași', "
      "'RO');"
      "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, currency, "
      "subtotal_amount, vat_amount, total_amount, status, payment_means_code) VALUES ('i-1', 'c-1', 'k-1', 'FCT', 7, "
      "'FCT-0007', '2026-12-15', '2027-01-14', 'RON', '100.00', '21.00', '121.00', 'DRAFT', '42');"
      "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
      "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('i-1-1', 'i-1', 1, 'Servicii', '1', 'buc', "
      "'100', '21', 'S', '100.00', '21.00', '121.00');"
      // The test environment of ANAF, as the page's testMode says.
      "INSERT INTO settings (key, value) VALUES ('use_anaf_test_env', '1');");
}

std::string row(const std::filesystem::path& data, const std::string& sql) {
  auto c = tavorin::db::Connection::open((data / "data.db").string());
  auto st = c.prepare(sql);
  if (!st.step()) return "none";
  if (st.is_null(0)) return "NULL";
  return st.column_type(0) == SQLITE_INTEGER ? std::to_string(st.get_int(0)) : st.get_text(0);
}

// Reads `sql` until it answers `want` (the start-up recovery runs on a thread
// of its own once the program answers), every 100 ms up to `tries` times; true
// when it did.
bool eventually(const std::filesystem::path& data, const std::string& sql, const std::string& want, int tries = 300) {
  for (int i = 0; i < tries; ++i) {
    if (row(data, sql) == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void start_session(Serve& s) {
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
}

// The company signed in to ANAF (the tokens live in memory without a Secret Service).
void sign_in_anaf(Serve& s) {
  auto r = s.post("/test/anaf/tokens", R"({"companyId":"c-1","refreshToken":"seed-ref"})");
  ASSERT_EQ(r.first, 200) << r.second;
}

constexpr const char* kSubmit = R"({"companyId":"c-1","invoiceId":"i-1","testMode":true})";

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

TEST(AnafSubmitCrash, KilledWhileAnafHoldsTheAnswerTheNextStartFindsTheFiling) {
  Env env;
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  {
    Serve s(data, {"--test-hooks"});
    start_session(s);
    seed_books(data);
    sign_in_anaf(s);
    env.anaf.push(Endpoint::Upload, Reply::hold());  // filed, the answer held back
    std::thread sender([&] { s.post("/ipc/anaf_submit_invoice", kSubmit, std::chrono::seconds(30)); });
    for (int i = 0; i < 400 && env.anaf.upload_count("FCT-0007") == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(env.anaf.upload_count("FCT-0007"), 1);
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    env.anaf.release();
    sender.join();
  }
  EXPECT_EQ(row(data, "SELECT status FROM invoices WHERE id = 'i-1'"), "QUEUED");
  EXPECT_EQ(row(data, "SELECT anaf_upload_started_at IS NOT NULL FROM invoices WHERE id = 'i-1'"), "1");

  Serve s(data, {"--test-hooks"});
  start_session(s);
  sign_in_anaf(s);
  // The start-up recovery settles it against the SPV list of sent invoices,
  // which already names the filing (its event is written after the status).
  EXPECT_TRUE(eventually(data,
                         "SELECT message FROM invoice_events WHERE invoice_id = 'i-1' AND event_type = "
                         "'SUBMITTED_TO_ANAF'",
                         "Trimitere confirmată în SPV. Index încărcare: 3828", 100));
  EXPECT_EQ(row(data, "SELECT status FROM invoices WHERE id = 'i-1'"), "SUBMITTED");
  EXPECT_EQ(row(data, "SELECT anaf_upload_id FROM invoices WHERE id = 'i-1'"), "3828");
  EXPECT_EQ(env.anaf.upload_count("FCT-0007"), 1);
  // And it cannot be sent again.
  auto again = s.post("/ipc/anaf_submit_invoice", kSubmit);
  EXPECT_NE(again.second.find("stadiu de ciornă"), std::string::npos) << again.second;
  EXPECT_EQ(env.anaf.upload_count("FCT-0007"), 1);
}

TEST(AnafSubmitCrash, KilledBeforeTheRequestLeftNothingIsFiledAndNothingMarked) {
  Env env;
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  {
    Serve s(data, {"--test-hooks"});
    start_session(s);
    seed_books(data);
    sign_in_anaf(s);
    ASSERT_EQ(s.post("/test/pause", R"({"name":"anaf.submit.before_mark"})").first, 200);
    std::thread sender([&] { s.post("/ipc/anaf_submit_invoice", kSubmit, std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":"anaf.submit.before_mark","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":"anaf.submit.before_mark","reached":true})");
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    sender.join();
  }
  // QUEUED without the mark: nothing can have been filed.
  EXPECT_EQ(row(data, "SELECT status FROM invoices WHERE id = 'i-1'"), "QUEUED");
  EXPECT_EQ(row(data, "SELECT anaf_upload_started_at IS NULL FROM invoices WHERE id = 'i-1'"), "1");
  // Restarted at once: the claim's process is gone, so the recovery returns the invoice to DRAFT.
  Serve s(data, {"--test-hooks"});
  start_session(s);
  EXPECT_TRUE(eventually(data, "SELECT status FROM invoices WHERE id = 'i-1'", "DRAFT"));
  EXPECT_EQ(row(data, "SELECT COUNT(*) FROM invoice_events WHERE invoice_id = 'i-1' AND event_type = "
                      "'RECOVERED_FROM_QUEUED'"),
            "1");
  EXPECT_EQ(env.anaf.upload_count("FCT-0007"), 0);
  EXPECT_TRUE(env.anaf.requests_to(Endpoint::Upload).empty());
  // And it is sent again, once.
  EXPECT_EQ(s.post("/ipc/anaf_submit_invoice", kSubmit), std::make_pair(200, std::string(R"("3828")")));
  EXPECT_EQ(env.anaf.upload_count("FCT-0007"), 1);
}

// Where no Secret Service runs the tokens are kept in a private file of the
// data folder: a restart does not sign the company out, and the secret is in
// no database row and no log line.
TEST(AnafSubmitCrash, TokensOutliveARestartWithoutAKeyring) {
  Env env;
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  {
    Serve s(data, {"--test-hooks"});
    start_session(s);
    seed_books(data);
    auto r = s.post("/test/anaf/tokens", R"({"companyId":"c-1","accessToken":"secret-access-7f3a","refreshToken":"seed-ref","expiresIn":86400})");
    ASSERT_EQ(r.first, 200) << r.second;
  }
  const auto file = data / "credentials.json";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  Serve s(data, {"--test-hooks"});
  start_session(s);
  EXPECT_EQ(s.post("/ipc/anaf_submit_invoice", kSubmit), std::make_pair(200, std::string(R"("3828")")));
  const auto uploads = env.anaf.requests_to(Endpoint::Upload);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].authorization, "Bearer secret-access-7f3a");
  EXPECT_EQ(env.anaf.token_requests(), 0);  // no new sign-in, not even a refresh

  // The secret lives in that one file only.
  for (const auto& e : std::filesystem::recursive_directory_iterator(data)) {
    if (!e.is_regular_file() || e.path() == file) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("secret-access-7f3a"), std::string::npos) << e.path();
    EXPECT_EQ(bytes.find("seed-ref"), std::string::npos) << e.path();
  }
}

}  // namespace
