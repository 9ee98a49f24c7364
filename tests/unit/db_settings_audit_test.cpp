// The settings store and the audit log on a migrated database.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/log.h"
#include "db/audit.h"
#include "db/settings.h"
#include "error/app_error.h"
#include "support/app_fixture.h"

using namespace tavorin;
using tavorin::fixture::kStartUnix;
using tavorin::fixture::TestApp;

namespace {

// The observer captures this, so the object has to stay where it was built until the destructor
// removes the registration. Only messages logged during its lifetime are recorded.
struct LogCapture {
  struct Event {
    log::Level level;
    std::string message;
    log::Fields fields;
  };
  std::vector<Event> events;
  int id;
  LogCapture() {
    id = log::add_observer([this](log::Level l, std::string_view, std::string_view m, const log::Fields& f) {
      events.push_back({l, std::string(m), f});
    });
  }
  ~LogCapture() { log::remove_observer(id); }
  // Matches level and whole message exactly and returns copies in the order logged. Nothing is
  // cleared, so counts keep growing over a test.
  std::vector<Event> warnings(std::string_view message) const {
    std::vector<Event> out;
    for (auto& e : events)
      if (e.level == log::Level::Warn && e.message == message) out.push_back(e);
    return out;
  }
};

// The placeholder for an absent key makes a comparison fail with readable output, where an empty
// string could pass for a logged empty value.
std::string field(const log::Fields& f, const std::string& key) {
  for (auto& [k, v] : f)
    if (k == key) return v;
  return "<missing>";
}

class SettingsStore : public ::testing::Test {
 protected:
  TestApp app;
  db::Pool& pool() { return app.pool(); }
  // The condition goes into the SQL as it stands, so pass only literal text written in the test.
  // An aggregate without GROUP BY yields exactly one row, so the result of step() needs no check.
  std::int64_t count(const std::string& where) {
    auto c = pool().acquire();
    auto st = c->prepare("SELECT count(*) FROM settings WHERE " + where);
    st.step();
    return st.get_int(0);
  }
};

// The default counts only when there is no row. Any stored text overrides it: "True" and even ""
// read as false with a default of true. There is no trimming and no case folding, so " 1" and
// "TRUE" are false as well.
TEST_F(SettingsStore, BoolSettingIsTrueOnlyForExactlyOneOrTrue) {
  struct Case {
    std::optional<std::string> stored;
    bool dflt;
    bool want;
  } cases[] = {
      {std::nullopt, false, false}, {std::nullopt, true, true}, {"1", false, true},   {"true", false, true},
      {"1", true, true},            {"TRUE", false, false},     {"True", true, false}, {"yes", false, false},
      {" 1", false, false},         {"1 ", false, false},       {"0", true, false},   {"", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("<no row>") + (c.dflt ? " default true" : " default false"));
    {
      // The connection is held only for this block, because the calls below borrow from the pool
      // themselves.
      auto conn = pool().acquire();
      // Clearing the table keeps a case without a stored value independent of where it stands in
      // the list.
      conn->exec("DELETE FROM settings");
    }
    if (c.stored) db::put_setting(pool(), "use_anaf_test_env", *c.stored);
    EXPECT_EQ(db::get_bool_setting(pool(), "use_anaf_test_env", c.dflt), c.want);
  }
}

TEST_F(SettingsStore, ReadGivesStoredTextAndNoneOnlyWithoutRow) {
  EXPECT_EQ(db::read_setting(pool(), "invoice_template_header_note"), std::nullopt);
  // An empty string is a value of its own: it must come back as "" and not as nullopt, which is
  // kept for a key without a row.
  db::put_setting(pool(), "invoice_template_header_note", "");
  EXPECT_EQ(db::read_setting(pool(), "invoice_template_header_note"), std::optional<std::string>(""));
  db::put_setting(pool(), "archive_path_override", "/home/ana/Arhivă facturi");
  EXPECT_EQ(db::read_setting(pool(), "archive_path_override"),
            std::optional<std::string>("/home/ana/Arhivă facturi"));
  EXPECT_EQ(db::get_setting_value(pool(), "archive_path_override"), db::read_setting(pool(), "archive_path_override"));
}

TEST_F(SettingsStore, SecondWriteReplacesValueAndTime) {
  db::put_setting(pool(), "last_sync_at", "100");
  // Moving the clock between the writes tells a refreshed time from a kept one: the row must carry
  // kStartUnix + 90, not kStartUnix.
  app.advance(std::chrono::seconds(90));
  db::put_setting(pool(), "last_sync_at", "200");
  // One row shows that the second write replaced the first. The next check ties the new value and
  // the new time to that same row.
  EXPECT_EQ(count("key = 'last_sync_at'"), 1);
  EXPECT_EQ(count("key = 'last_sync_at' AND value = '200' AND updated_at = " + std::to_string(kStartUnix + 90)), 1);
}

// Bytewise order puts "Quiet_hours" first, since 'Q' (0x51) is below 'n' (0x6E) and 'q' (0x71).
// "received" comes before "rejected" although it was written later, so the list does not follow
// write order.
TEST_F(SettingsStore, KeysAreExactAndListedByBytes) {
  db::put_setting(pool(), "quiet_hours", "1");
  db::put_setting(pool(), "Quiet_hours", "0");
  db::put_setting(pool(), "notif_pref_rejected", "off");
  db::put_setting(pool(), "notif_pref_received", "inapp");
  EXPECT_EQ(db::read_setting(pool(), "quiet_hours"), std::optional<std::string>("1"));
  EXPECT_EQ(db::read_setting(pool(), "Quiet_hours"), std::optional<std::string>("0"));
  EXPECT_EQ(db::read_setting(pool(), "QUIET_HOURS"), std::nullopt);
  using Row = std::pair<std::string, std::string>;
  EXPECT_EQ(db::list_settings(pool()), (std::vector<Row>{{"Quiet_hours", "0"},
                                                          {"notif_pref_received", "inapp"},
                                                          {"notif_pref_rejected", "off"},
                                                          {"quiet_hours", "1"}}));
}

// The bare prefix is refused even with nothing after it, while "anaf_token" without the last
// underscore and the upper-case spelling are ordinary keys. The refusal names the prefix that
// matched, not the whole key.
TEST_F(SettingsStore, TokenKeysAreNeverStored) {
  struct Case {
    const char* key;
    const char* refusal;  // nullptr: stored
  } cases[] = {
      {"anaf_token_", "Cheile cu prefixul 'anaf_token_' sunt protejate."},
      {"anaf_token_c1_access", "Cheile cu prefixul 'anaf_token_' sunt protejate."},
      {"smartbill_token_c1", "Cheile cu prefixul 'smartbill_token_' sunt protejate."},
      {"smartbill_token_", "Cheile cu prefixul 'smartbill_token_' sunt protejate."},
      {"anaf_token", nullptr},
      {"ANAF_TOKEN_c1", nullptr},
      {"smartbill_user_c1", nullptr},
      {"archive_path_override", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The predicate has to agree with what put_setting does below for the same key.
    EXPECT_EQ(db::is_protected_setting_key(c.key), c.refusal != nullptr);
    if (c.refusal) {
      try {
        db::put_setting(pool(), c.key, "secret");
        // Reached only when put_setting returned without throwing.
        ADD_FAILURE() << "stored";
      } catch (const AppError& e) {
        EXPECT_EQ(e.kind(), AppError::Kind::Validation);
        EXPECT_EQ(e.text(), c.refusal);
      }
      // The exception alone would not prove that nothing was written. Reading a protected key is
      // no error, it just finds no row.
      EXPECT_EQ(db::read_setting(pool(), c.key), std::nullopt);
    } else {
      db::put_setting(pool(), c.key, "v");
      EXPECT_EQ(db::read_setting(pool(), c.key), std::optional<std::string>("v"));
    }
  }
}

TEST_F(SettingsStore, DamagedValueIsADatabaseErrorNotAMissingSetting) {
  {
    auto c = pool().acquire();
    // X'31' is a blob holding the byte of the character "1". SQLite keeps blobs as they are in a
    // column of any affinity, so the row has the wrong type although its bytes would read as true.
    // Raw SQL is used to get such a value into the table.
    c->exec("INSERT INTO settings (key, value) VALUES ('use_anaf_test_env', X'31')");
  }
  EXPECT_THROW(db::read_setting(pool(), "use_anaf_test_env"), db::Error);
  // The default must not hide a damaged row: it stands in for a missing one only.
  EXPECT_THROW(db::get_bool_setting(pool(), "use_anaf_test_env", false), db::Error);
}

class AuditLog : public ::testing::Test {
 protected:
  TestApp app;
  db::Pool& pool() { return app.pool(); }

  // Every audit row as one JSON object per row, oldest first.
  Json rows() {
    auto c = pool().acquire();
    // The id breaks ties between rows of the same second, so the order is fixed even when the
    // clock stands still.
    auto st = c->prepare(
        "SELECT id, action, entity_type, entity_id, metadata, created_at, company_id, user_id, user_label "
        "FROM audit_log ORDER BY created_at, id");
    Json out = Json::array();
    while (st.step()) {
      Json r = Json::object();
      for (int i = 0; i < st.column_count(); ++i) {
        // Null is tested first so that it stays apart from empty text. Integers remain JSON
        // numbers, which lets created_at be compared with a number.
        if (st.is_null(i))
          r[st.column_name(i)] = nullptr;
        else if (st.column_type(i) == SQLITE_INTEGER)
          r[st.column_name(i)] = st.get_int(i);
        else
          r[st.column_name(i)] = st.get_text(i);
      }
      out.push_back(r);
    }
    return out;
  }
};

TEST_F(AuditLog, WritesOneRowPerEntryWithTheClocksTime) {
  struct Entry {
    const char* action;
    const char* entity_type;
    const char* entity_id;
    std::optional<std::string> company;
    std::optional<std::string> metadata;
  } entries[] = {
      {"company_created", "company", "c-1", "c-1", "RO12345678"},
      {"invoice_duplicated", "invoice", "inv-2", "c-1", "FACT-0001"},
      {"company_updated", "company", "c-1", "c-1", std::nullopt},
      {"token_refreshed", "company", "c-1", std::nullopt, R"({"source":"background"})"},
      {"background_task_run", "background", "poll_status", std::nullopt, R"({"result":"ok"})"},
      {"recurring_updated", "recurring", "r-1", "c-1", "paused"},
      {"PERIOD_UNLOCK", "period_lock", "2026-11", "c-1", std::nullopt},
      {"", "", "", "", ""},
  };
  // The clock is not advanced between entries, so every row gets the same created_at and only the
  // ids can order them.
  for (const auto& e : entries) db::insert_audit_log(pool(), e.action, e.entity_type, e.entity_id, e.company, e.metadata);

  const Json got = rows();
  ASSERT_EQ(got.size(), std::size(entries));
  std::string previous_id;
  for (size_t i = 0; i < got.size(); ++i) {
    const auto& e = entries[i];
    const Json& r = got[i];
    SCOPED_TRACE(r.dump());
    // Entries of one second keep the order they were written in through their time-ordered ids.
    const std::string id = r["id"];
    EXPECT_EQ(id.size(), 36u);
    // In the 36-character UUID text, 8 digits, a dash, 4 digits and a dash come first, so index 14
    // is the version digit. Version 7 ids begin with a timestamp and therefore sort by time.
    EXPECT_EQ(id[14], '7');
    // Strictly greater also rules out duplicates. The first id passes because previous_id starts
    // empty.
    EXPECT_GT(id, previous_id);
    previous_id = id;
    // The keys are added in the column order of the query in rows(), so the dumps can match
    // whether or not Json sorts its keys.
    Json want = Json::object();
    want["id"] = id;
    want["action"] = e.action;
    want["entity_type"] = e.entity_type;
    want["entity_id"] = e.entity_id;
    // Absent metadata must be null and empty metadata "", which the last entry checks for the
    // company too.
    want["metadata"] = e.metadata ? Json(*e.metadata) : Json(nullptr);
    want["created_at"] = kStartUnix;
    want["company_id"] = e.company ? Json(*e.company) : Json(nullptr);
    want["user_id"] = nullptr;
    want["user_label"] = nullptr;
    EXPECT_EQ(r.dump(), want.dump());
  }
  // The background entries carry a small JSON object as their metadata.
  EXPECT_EQ(Json::parse(got[3]["metadata"].get<std::string>()), Json::parse(R"({"source":"background"})"));
}

TEST_F(AuditLog, FailedWriteIsOnlyAWarning) {
  {
    auto c = pool().acquire();
    // The trigger fails every INSERT on the table while reads go on working, so rows() can still
    // be used at the end. Its text contains "readonly", which is looked for in the logged error.
    c->exec(
        "CREATE TRIGGER audit_readonly BEFORE INSERT ON audit_log "
        "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END");
  }
  LogCapture logs;
  EXPECT_NO_THROW(db::insert_audit_log(pool(), "company_created", "company", "c-9", std::string("c-9"),
                                       std::string("RO1")));
  {
    auto c = pool().acquire();
    // The overload that takes a connection must swallow the failure as the pool one does.
    EXPECT_NO_THROW(db::insert_audit_log(*c, "invoice_updated", "invoice", "inv-1", std::string("c-9"), std::nullopt));
  }
  const auto w = logs.warnings("Failed to write audit_log entry (non-fatal)");
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(field(w[0].fields, "action"), "company_created");
  EXPECT_EQ(field(w[0].fields, "entity_type"), "company");
  EXPECT_EQ(field(w[0].fields, "entity_id"), "c-9");
  EXPECT_NE(field(w[0].fields, "error").find("readonly"), std::string::npos);
  EXPECT_EQ(field(w[1].fields, "action"), "invoice_updated");
  EXPECT_TRUE(rows().empty());

  // Not even a pool that can lend no connection fails the caller.
  db::PoolOptions opts;
  // A second database file keeps the fixture's own pool open while this one is closed.
  opts.path = (app.dir() / "other.db").string();
  auto closed = db::Pool::open(opts);
  closed->close();
  EXPECT_NO_THROW(db::insert_audit_log(*closed, "company_updated", "company", "c-9", std::string("c-9"), std::nullopt));
  // The capture still holds the two earlier warnings, so the closed pool adds the third.
  EXPECT_EQ(logs.warnings("Failed to write audit_log entry (non-fatal)").size(), 3u);
}

}  // namespace

// The pool leaves statistics behind: a connection that read through an index
// analyses its table when it closes, within SQLite's bounded sample.
TEST(DbPool, ClosingThePoolLeavesTheStatisticsItsQueriesAskedFor) {
  fixture::TempDir d;
  const std::string path = (d.path() / "t.db").string();
  {
    auto pool = db::Pool::open(db::PoolOptions{path});
    // Locals are destroyed in reverse order: statement, connection, then pool. All are gone before
    // the file is opened again below.
    auto c = pool->acquire();
    c->exec("CREATE TABLE t (a INTEGER, b TEXT); CREATE INDEX t_a ON t (a)");
    // This inserts 200 rows with i from 0 to 199, so a = 3 matches 29 of them: 3, 10 and so on up
    // to 199.
    c->exec("INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
            "SELECT i % 7, 'x' FROM n");
    auto st = c->prepare("SELECT COUNT(*) FROM t WHERE a = 3");
    ASSERT_TRUE(st.step());
  }
  auto check = db::Connection::open(path);
  // SQLite creates sqlite_stat1 when a table is analysed, so its presence in the schema shows that
  // the analysis ran.
  auto st = check.prepare("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.get_int(0), 1);
}
