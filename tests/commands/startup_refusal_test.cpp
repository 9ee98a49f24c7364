// Start-up over a data folder whose data.db the migrator refuses: the program
// still comes up without its state, answers the public commands, refuses
// every command that needs the database, logs why, and leaves the file alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/log.h"
#include "app/startup.h"
#include "db/migrate.h"
#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/migration_harness.h"

namespace {

namespace fs = std::filesystem;
using tavorin::db::Connection;
using tavorin::fixture::TestApp;
namespace log = tavorin::log;

class LogCapture {
 public:
  LogCapture() {
    id_ = log::add_observer([this](log::Level level, std::string_view, std::string_view message, const log::Fields& f) {
      std::lock_guard lk(mu_);
      events_.push_back({level, std::string(message), f});
    });
  }
  ~LogCapture() { log::remove_observer(id_); }

  // The fields of the first event with this level and message, if any.
  std::optional<log::Fields> find(log::Level level, const std::string& message) {
    std::lock_guard lk(mu_);
    for (auto& e : events_)
      if (e.level == level && e.message == message) return e.fields;
    return std::nullopt;
  }

 private:
  struct Event {
    log::Level level;
    std::string message;
    log::Fields fields;
  };
  int id_ = 0;
  std::mutex mu_;
  std::vector<Event> events_;
};

std::string field(const log::Fields& f, const std::string& key) {
  for (auto& [k, v] : f)
    if (k == key) return v;
  return {};
}

// A file as a normal start leaves it, then changed by `edit`.
void prepare_migrated_file(const fs::path& dir, const std::string& edit) {
  fs::create_directories(dir);
  auto c = Connection::open((dir / "data.db").string());
  tavorin::db::run_migrations(c, tavorin::db::embedded_migrations());
  if (!edit.empty()) c.exec(edit);
}

std::vector<std::string> bookkeeping(const fs::path& dir) {
  auto c = Connection::open((dir / "data.db").string());
  std::vector<std::string> rows;
  auto st = c.prepare("SELECT version, success, hex(checksum), installed_on, execution_time FROM _schema_migrations "
                      "ORDER BY version");
  while (st.step())
    rows.push_back(std::to_string(st.get_int(0)) + "|" + std::to_string(st.get_int(1)) + "|" + st.get_text(2) + "|" +
                   st.get_text(3) + "|" + std::to_string(st.get_int(4)));
  return rows;
}

// A file of the version before one revaluation per asset and date was
// required, holding two revaluations of one asset at one date.
void prepare_duplicate_revaluations(const fs::path& dir) {
  fs::create_directories(dir);
  auto c = Connection::open((dir / "data.db").string());
  tavorin::db::run_migrations(c, tavorin::fixture::migrations_through(82));
  c.exec(
      "INSERT INTO companies (id, cui, legal_name, address, city, county, country, vat_payer, iban, is_active) VALUES "
      "('c-1', 'RO12345674', 'Alfa Software SRL', 'Str. Memorandumului 28', 'Cluj-Napoca', 'Cluj', 'RO', 1, "
      "'RO49AAAA1B31007593840000', 1);"
      "INSERT INTO fixed_assets (id, company_id, asset_code, description, date_of_acquisition, start_up_date, "
      "acquisition_cost) VALUES ('a-1', 'c-1', 'MF-1', 'Strung', '2024-05-10', '2024-05-10', '10000.00');"
      "INSERT INTO asset_revaluations (id, company_id, asset_id, revaluation_date, fair_value, prior_net_value, "
      "prior_cost, prior_accumulated, surplus_or_deficit, created_at) VALUES "
      "('r-1', 'c-1', 'a-1', '2024-12-31', '9000.00', '8500.00', '10000.00', '1500.00', '500.00', 1),"
      "('r-2', 'c-1', 'a-1', '2024-12-31', '9100.00', '8500.00', '10000.00', '1500.00', '600.00', 2);");
}

struct RefusedFile {
  std::string name;
  std::function<void(const fs::path&)> prepare;
  std::string err_mentions;  // text that the logged error must contain
  bool is_database;
};

const std::vector<RefusedFile> kRefusedFiles = {
    {"a version newer than the program",
     [](const fs::path& d) {
       prepare_migrated_file(d,
                             "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
                             "VALUES (9001, 'from a newer program', 1, zeroblob(48), 1000)");
     },
     "9001", true},
    {"a partly applied script",
     [](const fs::path& d) { prepare_migrated_file(d, "UPDATE _schema_migrations SET success = 0 WHERE version = 64"); },
     "64", true},
    {"a script changed after it was applied",
     [](const fs::path& d) {
       prepare_migrated_file(d, "UPDATE _schema_migrations SET checksum = zeroblob(48) WHERE version = 30");
     },
     "30", true},
    {"two revaluations of one asset at one date", prepare_duplicate_revaluations,
     "migration 83 failed: UNIQUE constraint failed: asset_revaluations.company_id, asset_revaluations.asset_id, "
     "asset_revaluations.revaluation_date",
     true},
    {"a file that is not a database",
     [](const fs::path& d) {
       fs::create_directories(d);
       std::ofstream out(d / "data.db", std::ios::binary);
       for (int i = 0; i < 200; ++i) out << "these are not the pages of a database\n";
     },
     "", false},
};

TEST(StartupRefusal, WithoutStateOnlyThePublicCommandsAnswer) {
  for (auto& k : kRefusedFiles) {
    SCOPED_TRACE(k.name);
    TestApp t(false);
    k.prepare(t.dir());
    const auto before = k.is_database ? bookkeeping(t.dir()) : std::vector<std::string>{};

    LogCapture logs;
    tavorin::initialize_backend(t.app());

    const auto failed = logs.find(log::Level::Error, "Failed to initialize SQLite pool");
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(field(*failed, "err").find(k.err_mentions), std::string::npos) << field(*failed, "err");
    EXPECT_FALSE(logs.find(log::Level::Info, "SQLite pool ready").has_value());
    EXPECT_EQ(t.app().state(), nullptr);

    const auto info = t.call("get_app_info");
    ASSERT_TRUE(info.ok) << info.value.dump();
    EXPECT_EQ(info.value["name"], "Tavorin");
    EXPECT_EQ(fs::path(info.value["dbPath"].get<std::string>()).filename(), "data.db");
    EXPECT_EQ(fs::path(info.value["appDataDir"].get<std::string>()), fs::absolute(t.dir()).lexically_normal());

    for (auto name : {"list_companies", "get_settings", "list_notifications", "a_command_nobody_wrote"}) {
      const auto r = t.call(name);
      EXPECT_FALSE(r.ok) << name;
      EXPECT_EQ(r.value, tavorin::Json("SERVICE_UNAVAILABLE")) << name << ": " << r.value.dump();
      EXPECT_EQ(t.call_text(name), "\"SERVICE_UNAVAILABLE\"") << name;
    }

    if (k.is_database) {
      EXPECT_EQ(bookkeeping(t.dir()), before) << "the refused file was changed";
    }
  }
}

TEST(StartupRefusal, AFileTheProgramAcceptsGivesTheStateBack) {
  TestApp t(false);
  prepare_migrated_file(t.dir(), "");
  const auto before = bookkeeping(t.dir());

  LogCapture logs;
  tavorin::initialize_backend(t.app());
  EXPECT_TRUE(logs.find(log::Level::Info, "SQLite pool ready").has_value());
  EXPECT_FALSE(logs.find(log::Level::Error, "Failed to initialize SQLite pool").has_value());
  ASSERT_NE(t.app().state(), nullptr);
  // The database is there; what stops the call now is the missing sign-in.
  EXPECT_EQ(t.call("list_companies").value, tavorin::Json("UNAUTHORIZED"));
  EXPECT_EQ(bookkeeping(t.dir()).size(), tavorin::db::embedded_migrations().size());
  EXPECT_EQ(bookkeeping(t.dir()), before) << "an up-to-date file gains nothing at a second start";
}

TEST(StartupRefusal, TheRefusedRevaluationDedupLeavesBothRowsAndThePlainIndex) {
  TestApp t(false);
  prepare_duplicate_revaluations(t.dir());
  tavorin::initialize_backend(t.app());
  ASSERT_EQ(t.app().state(), nullptr);
  auto c = Connection::open((t.dir() / "data.db").string());
  auto rows = c.prepare("SELECT group_concat(id) FROM (SELECT id FROM asset_revaluations ORDER BY id)");
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.get_text(0), "r-1,r-2");
  auto idx = c.prepare(
      "SELECT group_concat(name) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'asset_revaluations' AND "
      "name LIKE 'idx_%'");
  ASSERT_TRUE(idx.step());
  EXPECT_EQ(idx.get_text(0), "idx_asset_revaluations_company_asset");
  auto last = c.prepare("SELECT MAX(version) FROM _schema_migrations WHERE success = 1");
  ASSERT_TRUE(last.step());
  EXPECT_EQ(last.get_int(0), 82);
}

}  // namespace
