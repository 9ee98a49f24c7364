// The housekeeping passes of the background, each run as /test/task/run runs
// it (through the program's task list), with the virtual clock: contract
// reminders, the audit-log archive and the archive file check; and their
// timing under the supervisor.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "background/maintenance_store.h"
#include "background/supervisor.h"
#include "platform/fakes.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;

namespace {

std::int64_t run_task(TestApp& t, const std::string& name) {
  const auto* task = t.app().hooks().find_task(name);
  if (!task || !task->pass) throw std::runtime_error("no task " + name);
  return task->pass(t.app());
}

// A contract saved by create_contract (and moved to `status` by
// set_contract_status): its id.
std::string make_contract(books::Books& b, const std::string& company, const Json& number, const std::string& title,
                          const std::string& end_date, int notice_days, const std::string& status = "active") {
  const std::string id = b.ok("create_contract", {{"args",
                                                   {{"companyId", company},
                                                    {"number", number},
                                                    {"title", title},
                                                    {"startDate", "2026-01-01"},
                                                    {"endDate", end_date},
                                                    {"renewalNoticeDays", notice_days}}}})["id"];
  if (status != "active") b.ok("set_contract_status", {{"id", id}, {"companyId", company}, {"status", status}});
  return id;
}

// A contract as an earlier version stored it, before the dates and the notice
// were checked (a date in short form, a negative notice).
void insert_old_contract(TestApp& t, const std::string& id, const std::string& company, const std::string& end_date,
                         int notice_days) {
  exec(t,
       "INSERT INTO contracts (id, company_id, number, title, start_date, end_date, status, renewal_notice_days, "
       "created_at, updated_at) VALUES ('" +
           id + "', '" + company + "', 'C-1', 'Mentenanță', '2026-01-01', '" + end_date + "', 'active', " +
           std::to_string(notice_days) + ", 0, 0)");
}

std::string notice_of(TestApp& t, const std::string& contract) {
  return q_text(t, "SELECT title || ' | ' || body FROM notifications WHERE data = '" + contract + "'");
}

}  // namespace

// Local today is 2026-12-15 throughout.
TEST(ContractExpiry, TheWindowOfEachContractDecides) {
  books::Books b;
  TestApp& t = b.t;
  const std::string other = b.company({.cui = "9999999994", .name = "Beta SRL"});
  struct Case {
    const char* label;
    bool other_company;
    const char* end;
    int notice;
    const char* status;
    bool announced;
    bool old = false;  // stored by an earlier version: no command saves it
  };
  const Case cases[] = {
      {"k-today", false, "2026-12-15", 30, "active", true},
      {"k-30", true, "2027-01-14", 30, "active", true},
      {"k-31", false, "2027-01-15", 30, "active", false},
      {"k-yesterday", false, "2026-12-14", 30, "active", false},
      {"k-short-form", false, "2026-12-5", 30, "active", false, true},
      {"k-terminated", false, "2026-12-20", 30, "terminated", false},
      {"k-negative", false, "2026-12-15", -1, "active", false, true},
      {"k-zero-days", true, "2026-12-15", 0, "active", true},
  };
  std::map<std::string, std::string> ids;
  for (const auto& c : cases) {
    const std::string company = c.other_company ? other : b.co;
    if (c.old) {
      insert_old_contract(t, c.label, company, c.end, c.notice);
      ids[c.label] = c.label;
    } else {
      ids[c.label] = make_contract(b, company, "C-1", "Mentenanță", c.end, c.notice, c.status);
    }
  }
  EXPECT_EQ(run_task(t, "check_contract_expiry"), 3);
  for (const auto& c : cases)
    EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM notifications WHERE notification_type = 'contract_expiry' AND data = '" +
                           ids[c.label] + "'"),
              c.announced ? 1 : 0)
        << c.label;
  EXPECT_EQ(notice_of(t, ids["k-30"]),
            "Contract C-1 expiră în 30 zile | Contractul „Mentenanță” expiră pe 2027-01-14 (în 30 zile). Verificați "
            "dacă este necesară reînnoirea.");
  EXPECT_EQ(q_text(t, "SELECT title FROM notifications WHERE data = '" + ids["k-today"] + "'"),
            "Contract C-1 expiră în 0 zile");
}

TEST(ContractExpiry, AReadReminderIsReplacedAndAnUnreadOneIsNotRepeated) {
  books::Books b;
  TestApp& t = b.t;
  const std::string k1 = make_contract(b, b.co, nullptr, "Chirie birou", "2026-12-25", 30);
  EXPECT_EQ(run_task(t, "check_contract_expiry"), 1);
  // The contract without a number is named by its title, in the title and the body.
  EXPECT_EQ(notice_of(t, k1),
            "Contract Chirie birou expiră în 10 zile | Contractul „Chirie birou” expiră pe 2026-12-25 (în 10 zile). "
            "Verificați dacă este necesară reînnoirea.");

  t.advance(std::chrono::hours(24));
  EXPECT_EQ(run_task(t, "check_contract_expiry"), 0);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM notifications"), 1);

  // Once read, the next day's pass announces it again (9 days now): the read
  // row gives its place, as the data of a notification is unique.
  t.sign_in("admin");
  b.ok("mark_all_notifications_read", Json::object());
  t.advance(std::chrono::hours(24));
  EXPECT_EQ(run_task(t, "check_contract_expiry"), 1);
  EXPECT_EQ(q_text(t, "SELECT title || ' | ' || is_read FROM notifications"), "Contract Chirie birou expiră în 8 zile | 0");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM notifications"), 1);
}

namespace {

constexpr std::int64_t kCutoff = fixture::kStartUnix - 63072000;

void insert_audit(TestApp& t, const std::string& id, std::int64_t created, const std::string& company_sql = "NULL",
                  const std::string& user_sql = "NULL", const std::string& label_sql = "NULL") {
  exec(t, "INSERT INTO audit_log (id, action, entity_type, entity_id, metadata, company_id, user_id, user_label, "
          "created_at) VALUES ('" +
              id + "', 'invoice_created', 'invoice', 'inv-" + id + "', '{\"a\":1}', " + company_sql + ", " + user_sql +
              ", " + label_sql + ", " + std::to_string(created) + ")");
}

}  // namespace

TEST(AuditCleanup, RowsOlderThanTwoYearsMoveWithWhoAndWhere) {
  TestApp t;
  exec(t, "DELETE FROM audit_log");
  insert_audit(t, "at-cutoff", kCutoff);
  insert_audit(t, "older", kCutoff - 1, "'comp-1'", "'user-7'", "'Ana Pop'");
  insert_audit(t, "much-older", kCutoff - 86400 * 400);
  insert_audit(t, "recent", fixture::kStartUnix - 10);
  // Already archived by an earlier run whose purge did not happen: not copied
  // again, not counted, but deleted.
  insert_audit(t, "again", kCutoff - 5);
  exec(t, "INSERT INTO audit_archive (id, action, entity_type, entity_id, created_at) "
          "VALUES ('again', 'first_copy', 'invoice', 'x', 1)");

  EXPECT_EQ(run_task(t, "cleanup_audit_log"), 2);
  EXPECT_EQ(q_text(t, "SELECT group_concat(id, ',') FROM (SELECT id FROM audit_log ORDER BY id)"), "at-cutoff,recent");
  EXPECT_EQ(q_text(t, "SELECT group_concat(id, ',') FROM (SELECT id FROM audit_archive ORDER BY id)"),
            "again,much-older,older");
  EXPECT_EQ(q_text(t, "SELECT action || '|' || entity_id || '|' || metadata || '|' || created_at || '|' || company_id "
                      "|| '|' || user_id || '|' || user_label FROM audit_archive WHERE id = 'older'"),
            "invoice_created|inv-older|{\"a\":1}|" + std::to_string(kCutoff - 1) + "|comp-1|user-7|Ana Pop");
  EXPECT_EQ(q_text(t, "SELECT action FROM audit_archive WHERE id = 'again'"), "first_copy");

  // Nothing old left: the next run archives nothing and changes nothing.
  EXPECT_EQ(run_task(t, "cleanup_audit_log"), 0);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_log"), 2);
}

TEST(AuditCleanup, WhenTheArchiveCannotBeWrittenTheLogKeepsEveryRow) {
  TestApp t;
  exec(t, "DELETE FROM audit_log");
  insert_audit(t, "old-1", kCutoff - 100);
  insert_audit(t, "old-2", kCutoff - 200);
  exec(t, "CREATE TRIGGER refuse_archive BEFORE INSERT ON audit_archive BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_EQ(run_task(t, "cleanup_audit_log"), 0);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_log"), 2);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_archive"), 0);

  // A purge that fails takes the copy back with it: no row in both tables.
  exec(t, "DROP TRIGGER refuse_archive");
  exec(t, "CREATE TRIGGER refuse_purge BEFORE DELETE ON audit_log BEGIN SELECT RAISE(ABORT, 'locked'); END");
  EXPECT_EQ(run_task(t, "cleanup_audit_log"), 0);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_log"), 2);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_archive"), 0);
}

TEST(AuditCleanup, ALongLogMovesInBatchesThatEachCommitWhole) {
  TestApp t;
  exec(t, "DELETE FROM audit_log");
  for (int i = 0; i < 7; ++i) insert_audit(t, "old-" + std::to_string(i), kCutoff - 1 - i);
  insert_audit(t, "recent", kCutoff);
  exec(t, "INSERT INTO audit_archive (id, action, entity_type, entity_id, created_at) VALUES ('old-3', 'a', 'b', 'c', 1)");
  const auto moved = db::archive_audit_log_before(t.pool(), kCutoff, 2);
  EXPECT_EQ(moved.archived, 6);
  EXPECT_EQ(moved.purged, 7);
  EXPECT_EQ(q_text(t, "SELECT group_concat(id) FROM audit_log"), "recent");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_archive"), 7);
}

TEST(ArchiveCheck, CountsTheRecordedFilesThatAreGone) {
  books::Books b;
  TestApp& t = b.t;
  auto notifier = std::make_shared<platform::RecordingNotifier>();
  t.app().set_notifier(notifier);
  // The check's own notices (the validations show theirs too).
  auto shown = [&] {
    std::vector<platform::RecordingNotifier::Shown> out;
    for (const auto& n : notifier->shown())
      if (n.title == "Verificare arhivă") out.push_back(n);
    return out;
  };
  // Invoices validated by the fake ANAF, each with its XML in the archive;
  // one of a company removed since, one still a draft (no file yet).
  const std::string other = b.company({.cui = "9999999994", .name = "Inactivă SRL"});
  auto path_of = [&](const std::string& id) { return q_text(t, "SELECT xml_path FROM invoices WHERE id = '" + id + "'"); };
  const std::string kept = b.invoice().make(), gone1 = b.invoice().make();
  const std::string elsewhere_client = [&] {
    return b.ok("create_contact", {{"input",
                                    {{"companyId", other},
                                     {"contactType", "CUSTOMER"},
                                     {"legalName", "Client"},
                                     {"cui", "RO18547290"},
                                     {"country", "RO"},
                                     {"address", "Bd. Independenței 12"},
                                     {"city", "Iași"},
                                     {"county", "Iași"}}}})["id"]
        .get<std::string>();
  }();
  const std::string gone2 = b.invoice().of(other, elsewhere_client).make();
  b.invoice().draft();
  b.ok("delete_company", {{"id", other}});
  for (const auto& id : {kept, gone1, gone2}) ASSERT_TRUE(std::filesystem::exists(path_of(id))) << id;

  // All present: no notice.
  EXPECT_EQ(run_task(t, "archive_check"), 0);
  EXPECT_TRUE(shown().empty());

  std::filesystem::remove(path_of(gone1));
  std::filesystem::remove(path_of(gone2));
  EXPECT_EQ(run_task(t, "archive_check"), 2);
  // A path that names a folder is there; an empty path counts as missing.
  // Both are paths an earlier version recorded, no command writes them.
  const auto dir = t.dir() / "a-folder";
  std::filesystem::create_directories(dir);
  exec(t, "UPDATE invoices SET xml_path = '" + dir.string() + "' WHERE id = '" + b.invoice().make() + "'");
  EXPECT_EQ(run_task(t, "archive_check"), 2);
  exec(t, "UPDATE invoices SET xml_path = '' WHERE id = '" + b.invoice().make() + "'");
  EXPECT_EQ(run_task(t, "archive_check"), 3);
  const auto notices = shown();
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].body, "2 fișiere XML lipsesc din arhivă.");
  EXPECT_EQ(notices[1].body, "2 fișiere XML lipsesc din arhivă.");
  EXPECT_EQ(notices[2].body, "3 fișiere XML lipsesc din arhivă.");
}

namespace {

// Polls a count until it reaches `want` (a supervised task runs on a thread of its own).
bool reaches(const std::function<std::int64_t()>& read, std::int64_t want) {
  for (int i = 0; i < 250; ++i) {
    if (read() == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return read() == want;
}

}  // namespace

// Under the supervisor: the clean-up runs at once, then every 7 days of the
// program clock; the contract reminders at the next 09:10 local.
TEST(PeriodicSchedules, CleanUpAtOnceThenWeeklyAndRemindersAtTenPastNine) {
  TestApp t;
  exec(t, "DELETE FROM audit_log");
  insert_audit(t, "old-1", kCutoff - 10);
  books::Books b(t);
  make_contract(b, b.co, "C-9", "Chirie", "2026-12-20", 30);
  auto archived = [&] { return q_int(t, "SELECT COUNT(*) FROM audit_archive"); };
  auto reminders = [&] { return q_int(t, "SELECT COUNT(*) FROM notifications WHERE notification_type = 'contract_expiry'"); };

  std::vector<std::thread> tasks;
  for (const char* name : {"cleanup_audit_log", "check_contract_expiry"}) {
    const auto task = *t.app().hooks().find_task(name);
    tasks.emplace_back([&t, task] { background::supervise_task(t.app(), task); });
  }
  EXPECT_TRUE(reaches(archived, 1));
  insert_audit(t, "old-2", kCutoff - 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(archived(), 1);
  EXPECT_EQ(reminders(), 0);

  // 12:00 local now; 09:10 comes 21 h 10 min later.
  t.advance(std::chrono::hours(21) + std::chrono::minutes(9));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(reminders(), 0);
  t.advance(std::chrono::minutes(1));
  EXPECT_TRUE(reaches(reminders, 1));
  EXPECT_EQ(q_text(t, "SELECT title FROM notifications"), "Contract C-9 expiră în 4 zile");

  t.advance(std::chrono::hours(24 * 7));
  EXPECT_TRUE(reaches(archived, 2));
  t.app().request_exit(0);
  for (auto& th : tasks) th.join();
}
