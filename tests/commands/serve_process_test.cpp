// `tavorin serve` as a separate process: the listening line, the token file,
// signals, the page's exit, and a database that cannot be migrated.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include "commands/families.h"
#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/raw_http.h"
#include "support/serve_process.h"

using tavorin::fixture::Serve;

TEST(ServeProcess, ListensWritesTheTokenAndStopsOnSigterm) {
  tavorin::fixture::TempDir dir;
  Serve s(dir.path() / "data");
  ASSERT_GT(s.port, 0) << s.first_line;
  EXPECT_EQ(s.token.size(), 64u);
  struct stat st{};
  ASSERT_EQ(stat(s.token_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_EQ(st.st_size, 64);

  auto r = s.ipc("get_app_info");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("\"version\":\"0.7.16\""), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "data.db"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "logs" / "rovendra.log"));

  kill(s.pid, SIGTERM);
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(s.rest, "");  // the listening line is the only line on standard output
}

TEST(ServeProcess, PageExitEndsWithItsCode) {
  tavorin::fixture::TempDir dir;
  tavorin::fixture::migrated_data_folder(dir.path() / "data");
  Serve s(dir.path() / "data");
  ASSERT_GT(s.port, 0);
  httplib::Client c("127.0.0.1", s.port);
  auto r = c.Post("/plugin/process/exit", {{"X-Tavorin-Token", s.token}}, R"({"code":7})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(s.wait_exit(), 7);
}

// The program that restarts itself (after a restore) comes back as the same
// process at the same address with the same token, so the page open on it goes
// on; the token never passes through the environment and nothing of the
// handover stays open in the new program.
TEST(ServeProcess, ARestartComesBackAtTheSameAddressWithTheSameToken) {
  tavorin::fixture::TempDir dir;
  tavorin::fixture::migrated_data_folder(dir.path() / "data");
  Serve s(dir.path() / "data");
  ASSERT_GT(s.port, 0) << s.first_line;
  const std::regex instance_of(R"re("([0-9a-f]{16})")re");
  auto instance = [&]() -> std::string {
    httplib::Client c("127.0.0.1", s.port);
    c.set_connection_timeout(1, 0);
    auto r = c.Post("/plugin/process/instance", {{"X-Tavorin-Token", s.token}}, "{}", "application/json");
    std::smatch m;
    if (!r || r->status != 200 || !std::regex_match(r->body, m, instance_of)) return "";
    return m[1];
  };
  const std::string first = instance();
  ASSERT_FALSE(first.empty());

  httplib::Client c("127.0.0.1", s.port);
  auto r = c.Post("/plugin/process/exit", {{"X-Tavorin-Token", s.token}}, R"({"code":75})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(s.read_line(std::chrono::seconds(30)), "Tavorin listening on http://127.0.0.1:" + std::to_string(s.port) + "/");
  std::string next;
  for (int i = 0; i < 100 && (next.empty() || next == first); ++i) {
    next = instance();
    if (next.empty() || next == first) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(next.empty()) << "the restarted program does not answer with the old token";
  EXPECT_NE(next, first);
  EXPECT_EQ(waitpid(s.pid, nullptr, WNOHANG), 0) << "the same process goes on";
  std::ifstream token_file(s.token_path);
  std::string written;
  std::getline(token_file, written);
  EXPECT_EQ(written, s.token);

  std::ifstream env_file("/proc/" + std::to_string(s.pid) + "/environ");
  const std::string env((std::istreambuf_iterator<char>(env_file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(env.find(s.token), std::string::npos);
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(s.pid) + "/fd")) {
    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink(fd.path(), ec).string().find("tavorin-restart"), std::string::npos);
  }

  kill(s.pid, SIGTERM);
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(ServeProcess, ADatabaseThatCannotBeMigratedLeavesTheProgramAnswering) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  {
    Serve s(data);
    ASSERT_GT(s.port, 0);
    kill(s.pid, SIGTERM);
    ASSERT_EQ(s.wait_exit(), 0);
  }
  {
    auto c = tavorin::db::Connection::open((data / "data.db").string());
    c.exec("UPDATE _schema_migrations SET checksum = zeroblob(48) WHERE version = 3");
  }
  Serve s(data);
  ASSERT_GT(s.port, 0);
  EXPECT_EQ(s.ipc("get_app_info")->status, 200);
  for (auto name : {"get_db_path", "list_companies", "create_user"}) {
    auto r = s.ipc(name);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, R"("SERVICE_UNAVAILABLE")") << name;
  }
  std::ifstream log(data / "logs" / "rovendra.log");
  std::stringstream ss;
  ss << log.rdbuf();
  EXPECT_NE(ss.str().find("Failed to initialize SQLite pool"), std::string::npos);
  EXPECT_NE(ss.str().find("migration 3 was previously applied but has been modified"), std::string::npos);
}

// A write stopped between the invoice counter and the invoice row, and the
// process killed there: the next start finds a sound file, no counter moved
// without its invoice, and the next draft takes the number the lost one had.
TEST(ServeProcess, KilledInTheMiddleOfAnInvoiceWriteLeavesNothingHalfWritten) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  std::string company, contact;
  auto input = [&] {
    return R"({"input":{"companyId":")" + company + R"(","contactId":")" + contact +
           R"(","series":"FACT","issueDate":"2026-12-10","dueDate":"2027-01-10","lines":[{"name":"Servicii",)"
           R"("quantity":1,"unit":"buc","unitPrice":100,"vatRate":21,"vatCategory":"S"}]}})";
  };
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    auto co = s.post("/ipc/create_company",
                     R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
    ASSERT_EQ(co.first, 200) << co.second;
    company = tavorin::Json::parse(co.second)["id"];
    auto ct = s.post("/ipc/create_contact",
                     R"({"input":{"companyId":")" + company + R"(","contactType":"CUSTOMER","legalName":"Client"}})");
    ASSERT_EQ(ct.first, 200) << ct.second;
    contact = tavorin::Json::parse(ct.second)["id"];

    ASSERT_EQ(s.post("/test/pause", R"({"name":"invoice.create.after_number"})").first, 200);
    std::thread writer([&] { s.post("/ipc/create_invoice_draft", input(), std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":"invoice.create.after_number","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":"invoice.create.after_number","reached":true})");
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    writer.join();
  }
  {
    auto c = tavorin::db::Connection::open((data / "data.db").string());
    auto integrity = c.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(integrity.step());
    EXPECT_EQ(integrity.get_text(0), "ok");
    EXPECT_FALSE(c.prepare("PRAGMA foreign_key_check").step());
    auto counter = c.prepare("SELECT last_invoice_number FROM companies WHERE id = ?1");
    counter.bind(1, company);
    ASSERT_TRUE(counter.step());
    EXPECT_EQ(counter.get_int(0), 0);
    for (auto table : {"invoices", "invoice_line_items", "invoice_events"}) {
      auto n = c.prepare(std::string("SELECT COUNT(*) FROM ") + table);
      ASSERT_TRUE(n.step());
      EXPECT_EQ(n.get_int(0), 0) << table;
    }
  }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0);
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto r = s.post("/ipc/create_invoice_draft", input());
  ASSERT_EQ(r.first, 200) << r.second;
  EXPECT_EQ(tavorin::Json::parse(r.second)["number"], 1);
}

// A period closing stopped after the first line of its journal, and the
// process killed there: the next start finds a sound file without any part of
// that journal, and the next run closes the range whole.
TEST(ServeProcess, KilledInTheMiddleOfAPeriodClosingLeavesNoPartOfItsJournal) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db_path = (data / "data.db").string();
  std::string company;
  auto close_args = [&] {
    return R"({"companyId":")" + company + R"(","periodFrom":"2025-03-01","periodTo":"2025-03-31"})";
  };
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    auto co = s.post("/ipc/create_company",
                     R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
    ASSERT_EQ(co.first, 200) << co.second;
    company = tavorin::Json::parse(co.second)["id"];
    // A sale and a purchase of March, as notes of the ledger on the standard chart.
    auto seeded = s.post("/ipc/seed_standard_accounts", tavorin::Json({{"companyId", company}}).dump());
    ASSERT_EQ(seeded.first, 200) << seeded.second;
    const char* notes[][6] = {{"2025-03-05", "Vânzare", "4111", "704", "1000.00", ""},
                              {"2025-03-06", "Achiziție", "601", "401", "400.00", ""}};
    for (auto& n : notes) {
      const tavorin::Json args = {{"companyId", company},
                                  {"date", n[0]},
                                  {"description", n[1]},
                                  {"lines", {{{"accountCode", n[2]}, {"debit", n[4]}, {"credit", "0.00"}},
                                             {{"accountCode", n[3]}, {"debit", "0.00"}, {"credit", n[4]}}}}};
      auto r = s.post("/ipc/create_manual_journal", args.dump());
      ASSERT_EQ(r.first, 200) << r.second;
    }
    kill(s.pid, SIGTERM);
    s.wait_exit();
  }
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0);
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    ASSERT_EQ(s.post("/test/pause", R"({"name":"ledger.closing.after_first_line"})").first, 200);
    std::thread writer([&] { s.post("/ipc/close_period", close_args(), std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":"ledger.closing.after_first_line","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":"ledger.closing.after_first_line","reached":true})");
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    writer.join();
  }
  {
    auto c = tavorin::db::Connection::open(db_path);
    auto integrity = c.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(integrity.step());
    EXPECT_EQ(integrity.get_text(0), "ok");
    EXPECT_FALSE(c.prepare("PRAGMA foreign_key_check").step());
    auto closings = c.prepare("SELECT COUNT(*) FROM gl_journal WHERE source_type = 'PNL_CLOSE'");
    ASSERT_TRUE(closings.step());
    EXPECT_EQ(closings.get_int(0), 0);
    auto entries = c.prepare("SELECT COUNT(*) FROM gl_entry");
    ASSERT_TRUE(entries.step());
    EXPECT_EQ(entries.get_int(0), 4);
  }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0);
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto r = s.post("/ipc/close_period", close_args());
  ASSERT_EQ(r.first, 200) << r.second;
  EXPECT_EQ(r.second,
            R"({"totalRevenue":"1000.00","totalExpense":"400.00","result":"600.00","entriesCount":4,"posted":true,"entryDate":"2025-03-31","vat":[]})");
}

// Every family, task, recovery and sync contributor of the sources is in the
// program itself, not only in the test binary.
TEST(ServeProcess, TheProgramCarriesEveryRegisteredFamily) {
  tavorin::fixture::TempDir dir;
  tavorin::fixture::migrated_data_folder(dir.path() / "data");
  Serve s(dir.path() / "data", {"--test-hooks"});
  ASSERT_GT(s.port, 0);
  httplib::Client c("127.0.0.1", s.port);
  auto r = c.Get("/test/registry", {{"X-Tavorin-Token", s.token}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  const auto reg = tavorin::Json::parse(r->body);
  tavorin::Json families = tavorin::Json::array();
  for (const auto& f : tavorin::cmd::registered_families()) families.push_back(f.name);
  EXPECT_EQ(reg["families"], families);
  EXPECT_EQ(reg["commands"], tavorin::cmd::command_table().size());
  // The test binary registers a probe task of its own; the program none of it.
  EXPECT_EQ(std::find(reg["tasks"].begin(), reg["tasks"].end(), "test_probe"), reg["tasks"].end());
}

// Connections that send nothing, event streams that stay open and clients that
// keep their connection for later each hold a connection, not a worker: a new
// call is answered at once, and a kept connection still takes its next call.
TEST(ServeProcess, OpenConnectionsLeaveRoomForTheNextCall) {
  using tavorin::fixture::RawConn;
  using tavorin::fixture::request_head;
  tavorin::fixture::TempDir dir;
  tavorin::fixture::migrated_data_folder(dir.path() / "data");
  Serve s(dir.path() / "data");
  ASSERT_GT(s.port, 0) << s.first_line;
  constexpr int kStreams = 100, kKept = 200, kIdle = 200;

  // One deadline for each group, so that a server that cannot take them fails
  // the test in seconds instead of waiting on every socket in turn.
  auto within = [](std::chrono::steady_clock::time_point until) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
  };
  std::vector<RawConn> streams, kept, idle;
  streams.reserve(kStreams);
  kept.reserve(kKept);
  idle.reserve(kIdle);
  for (int i = 0; i < kStreams; ++i) {
    streams.emplace_back(s.port);
    ASSERT_TRUE(streams.back().send(request_head("GET", "/events", s.port, s.token)));
  }
  int connected = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  for (auto& c : streams) connected += c.read_until(": connected\n\n", within(until));
  EXPECT_EQ(connected, kStreams);

  const std::string call = request_head("POST", "/ipc/get_app_info", s.port, s.token, "Content-Length: 2\r\n") + "{}";
  for (int i = 0; i < kKept; ++i) {
    kept.emplace_back(s.port);
    ASSERT_TRUE(kept.back().send(call));
  }
  int answered = 0;
  until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  for (auto& c : kept) answered += c.read_response(within(until)).status == 200;
  EXPECT_EQ(answered, kKept);

  for (int i = 0; i < kIdle; ++i) idle.emplace_back(s.port);

  const auto limit = std::chrono::duration<double>(1.0 * tavorin::fixture::load_slack());
  const auto start = std::chrono::steady_clock::now();
  httplib::Client c("127.0.0.1", s.port);
  c.set_read_timeout(10, 0);
  auto r = c.Post("/ipc/get_app_info", {{"X-Tavorin-Token", s.token}}, "{}", "application/json");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_LT(took.count(), limit.count());

  // A kept connection takes its next call on the same socket.
  ASSERT_TRUE(kept.front().send(call));
  EXPECT_EQ(kept.front().read_response(std::chrono::milliseconds(3000)).status, 200);
}

// A request head that never ends is answered 408 and closed once its time is up
// (five seconds), however slowly it keeps coming.
TEST(ServeProcess, AHeadThatNeverEndsIsCutOff) {
  using tavorin::fixture::RawConn;
  tavorin::fixture::TempDir dir;
  tavorin::fixture::migrated_data_folder(dir.path() / "data");
  Serve s(dir.path() / "data");
  ASSERT_GT(s.port, 0) << s.first_line;
  RawConn slow(s.port);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(slow.send("POST /ipc/get_app_info HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.port) + "\r\n"));
  tavorin::fixture::RawResponse r;
  for (int i = 0; i < 40 && r.status == 0; ++i) {
    slow.send("X-A: b\r\n");
    r = slow.read_response(std::chrono::milliseconds(250));
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 408);
  EXPECT_TRUE(slow.closed_by_peer(std::chrono::seconds(3)));
  EXPECT_GT(took.count(), 4.5);
  EXPECT_LT(took.count(), 5.0 + 2.0 * tavorin::fixture::load_slack());
  EXPECT_EQ(s.ipc("get_app_info")->status, 200);
}

// Bodies past the limit (64 MiB): a chunked one is stopped at the limit and not
// held; a declared length past it is refused before any of it is read.
TEST(ServeProcess, BodiesPastTheLimitAreRefusedWithoutBeingHeld) {
  using tavorin::fixture::RawConn;
  using tavorin::fixture::request_head;
  using tavorin::fixture::resident_bytes;
  tavorin::fixture::TempDir dir;
  tavorin::fixture::migrated_data_folder(dir.path() / "data");
  Serve s(dir.path() / "data");
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.ipc("get_app_info")->status, 200);
  const std::uint64_t base = resident_bytes(s.pid);
  ASSERT_GT(base, 0u);
  constexpr std::uint64_t MiB = 1u << 20;

  // Twice: what the first one took is given back, not kept for each one.
  for (int round = 0; round < 2; ++round) {
    RawConn c(s.port);
    ASSERT_TRUE(c.send(request_head("POST", "/ipc/get_app_info", s.port, s.token, "Transfer-Encoding: chunked\r\n")));
    std::uint64_t peak = base;
    auto r = c.stream_chunked(300 * MiB, std::chrono::seconds(20), [&] { peak = std::max(peak, resident_bytes(s.pid)); });
    EXPECT_EQ(r.status, 413) << r.head;
    EXPECT_EQ(r.body, R"("PAYLOAD_TOO_LARGE")");
    EXPECT_LT(c.sent(), 200 * MiB);  // the answer came while the body was still coming
    EXPECT_TRUE(c.closed_by_peer(std::chrono::seconds(5)));
    // No more than the limit is held while the body comes: its buffer and, for
    // the moment the buffer doubles, the copy it grows from.
    EXPECT_LT(peak, base + 2 * 64 * MiB + 40 * MiB) << "peak " << peak / MiB << " MiB, " << base / MiB << " MiB before";
    const std::uint64_t after = resident_bytes(s.pid);
    EXPECT_LT(after, base + 40 * MiB) << "now " << after / MiB << " MiB, " << base / MiB << " MiB before";
  }
  {
    RawConn c(s.port);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(c.send(request_head("POST", "/ipc/get_app_info", s.port, s.token, "Content-Length: 1073741824\r\n") +
                       std::string(4096, ' ')));
    auto r = c.read_response(std::chrono::seconds(10));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 413) << r.head;
    EXPECT_LT(took.count(), 1.0 * tavorin::fixture::load_slack());
  }
  EXPECT_EQ(s.ipc("get_app_info")->status, 200);
}
