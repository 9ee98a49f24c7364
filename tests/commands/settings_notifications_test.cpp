// The settings and notification commands through the guard and the dispatcher.
#include <gtest/gtest.h>

#include "db/settings.h"
#include "support/app_fixture.h"
#include "system/notifications.h"

using namespace tavorin;
using fixture::kStartUnix;
using fixture::TestApp;
using fixture::validation;

namespace {



// A notification as the program writes one (the system's own function, which
// the background tasks call) at `created_at`, and marked read at `read_at`
// by the command when `read` (as an accountant); the clock is left where it
// was and `role` is signed in again at it. Its id.
std::string add_notification(TestApp& t, const std::string& role, std::int64_t created_at, bool read = false,
                             std::int64_t read_at = 0) {
  // The clock is the only way to date a notification here: the insert takes no time argument, and
  // the row's `createdAt` comes from the clock. The caller's time is kept to be put back at the
  // end.
  const auto was = t.clock().now();
  t.clock().set(Clock::time_point(std::chrono::seconds(created_at)));
  const std::string id =
      notifications::insert_notification(t.pool(), "contract_expiry", "Titlu", "Corp", std::nullopt).id;
  if (read) {
    // `read_at` is stamped from the clock too, so it must move before the command runs.
    t.clock().set(Clock::time_point(std::chrono::seconds(read_at)));
    t.sign_in("contabil");
    // A throw, not an EXPECT, since a test going on with a notification that stayed unread would
    // fail later on misleading counts.
    if (!t.call("mark_notification_read", {{"id", id}}).ok) throw std::runtime_error("mark_notification_read refused");
  }
  t.clock().set(was);
  // Runs for unread notifications too, so the caller ends signed in as `role` whichever branch was
  // taken, and after the clock is back, so the sign-in happens at the caller's time.
  t.sign_in(role);
  return id;
}

}  // namespace

TEST(SettingsCommands, ProtectedKeysAreNeverAnsweredNorWritten) {
  TestApp t;
  t.sign_in("contabil");
  EXPECT_EQ(t.call_text("get_all_settings"), "{}");
  // Rows an old database holds; this machine's folder is in its settings file, and a
  // row of a machine key in the table is never answered.
  exec(t,
       "INSERT INTO settings (key, value, updated_at) VALUES ('anaf_token_access_x', 'secret', 0), "
       "('smartbill_token_c1', 'secret', 0), ('bnr_base_url', 'http://planted', 0)");
  // Written through the db layer because `set_setting` refuses this key, as the cases below show.
  // The key may be read but not written by the command.
  db::put_setting(t.pool(), "archive_path_override", "/arhiva");
  EXPECT_EQ(t.call_text("get_all_settings"), R"({"archive_path_override":"/arhiva"})");
  // A hidden row answers null, the same as a key that does not exist, though all three rows are in
  // the table.
  EXPECT_EQ(t.call_text("get_setting", {{"key", "bnr_base_url"}}), "null");
  EXPECT_EQ(t.call_text("get_setting", {{"key", "smartbill_token_c1"}}), "null");
  EXPECT_EQ(t.call_text("get_setting", {{"key", "anaf_token_access_x"}}), "null");
  EXPECT_EQ(t.call_text("get_setting", {{"key", "archive_path_override"}}), R"("/arhiva")");

  // The prefix rule needs the closing underscore: `anaf_token_` alone is refused, `anaf_token` is
  // stored. The match is case-sensitive, so the upper-case path key is an ordinary one, and an
  // empty key is accepted.
  struct Case {
    const char* key;
    std::string answer;  // empty: stored
  } cases[] = {
      {"smartbill_token_c1", validation("Cheile cu prefixul 'smartbill_token_' sunt protejate.")},
      {"smartbill_token_", validation("Cheile cu prefixul 'smartbill_token_' sunt protejate.")},
      {"anaf_token_", validation("Cheile cu prefixul 'anaf_token_' sunt protejate.")},
      {"anaf_token_refresh_c1", validation("Cheile cu prefixul 'anaf_token_' sunt protejate.")},
      {"archive_path_override",
       validation("Cheia 'archive_path_override' nu poate fi scrisă direct; folosiți acțiunea dedicată (validată).")},
      {"anaf_token", ""},
      {"ARCHIVE_PATH_OVERRIDE", ""},
      {"smartbill_token", ""},
      {"", ""},
  };
  for (auto& c : cases) {
    const auto text = t.call_text("set_setting", {{"key", c.key}, {"value", ""}});
    EXPECT_EQ(text, c.answer.empty() ? "null" : c.answer) << c.key;
  }
  // The loop tried to write an empty value over `smartbill_token_c1`; had it gone through, the
  // count would be 1.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM settings WHERE value = 'secret'"), 2);  // untouched
  EXPECT_EQ(t.call_text("get_setting", {{"key", "archive_path_override"}}), R"("/arhiva")");
  EXPECT_EQ(t.call_text("get_setting", {{"key", "anaf_token"}}), R"("")");  // empty text, not null
}

TEST(SettingsCommands, WrittenValueIsReadBackAndRolesAreChecked) {
  TestApp t;
  t.sign_in("admin");
  EXPECT_EQ(t.call_text("set_setting", {{"key", "quiet_hours"}, {"value", "1"}}), "null");
  // Outer spaces must survive the round trip: the value is stored untrimmed.
  EXPECT_EQ(t.call_text("set_setting", {{"key", "nota"}, {"value", "  cu spații  "}}), "null");
  t.sign_in("viewer");
  EXPECT_EQ(t.call_text("get_setting", {{"key", "quiet_hours"}}), R"("1")");
  EXPECT_EQ(t.call_text("get_setting", {{"key", "nota"}}), R"("  cu spații  ")");
  EXPECT_EQ(t.call_text("get_setting", {{"key", "missing"}}), "null");
  // Refused by the guard before the key is looked at.
  for (const char* role : {"operator", "viewer"}) {
    t.sign_in(role);
    // The key is a protected one on purpose: an accountant gets the validation message for it, so
    // FORBIDDEN here shows that the role is checked first.
    EXPECT_EQ(t.call_text("set_setting", {{"key", "archive_path_override"}, {"value", "x"}}), R"("FORBIDDEN")");
  }
  // A number is refused as a key, not turned into text.
  EXPECT_FALSE(t.call("get_setting", {{"key", 5}}).ok);
}

TEST(NotificationCommands, ListIsNewestFirstCappedAndFiltered) {
  TestApp t;
  t.sign_in("viewer");
  EXPECT_EQ(t.call_text("unread_notification_count"), "0");
  EXPECT_EQ(t.call_text("list_notifications"), "[]");
  std::vector<std::string> ids;
  // Even `i` are read at 5000, odd ones stay unread: 125 of each, created from 1000 to 1249. The
  // newest, 249, is unread.
  for (int i = 0; i < 250; ++i) ids.push_back(add_notification(t, "viewer", 1000 + i, i % 2 == 0, 5000));
  auto all = t.call("list_notifications");
  ASSERT_TRUE(all.ok) << all.value;
  ASSERT_EQ(all.value.size(), 200u);
  EXPECT_EQ(all.value[0]["createdAt"], 1249);
  EXPECT_EQ(all.value[199]["createdAt"], 1050);
  // Compared as whole text, so field names, their order and the explicit nulls are all pinned.
  EXPECT_EQ(compact(all.value[0]),
            R"({"id":")" + ids[249] + R"(","notificationType":"contract_expiry","title":"Titlu","body":"Corp","data":null,)"
            R"("isRead":false,"readAt":null,"osNotificationShown":false,"createdAt":1249,"companyId":null})");
  EXPECT_EQ(all.value[1]["id"], ids[248]);
  EXPECT_EQ(all.value[1]["readAt"], 5000);
  auto unread = t.call("list_notifications", {{"onlyUnread", true}});
  // The filter comes before the cap. The newest 200 hold only 100 unread, so filtering after the
  // cap would give 100, not 125.
  ASSERT_EQ(unread.value.size(), 125u);
  for (auto& n : unread.value) EXPECT_EQ(n["isRead"], false);
  // An explicit null means the same as leaving the argument out.
  EXPECT_EQ(t.call("list_notifications", {{"onlyUnread", nullptr}}).value.size(), 200u);
  EXPECT_EQ(t.call_text("unread_notification_count"), "125");
  EXPECT_FALSE(t.call("list_notifications", {{"onlyUnread", "true"}}).ok);

  // Those of one second come in the order they were written, read or not.
  const std::vector<std::string> same = {add_notification(t, "viewer", 2000), add_notification(t, "viewer", 2000, true, 2001),
                                         add_notification(t, "viewer", 2000)};
  // A braced list is evaluated left to right, so `same` holds the ids in the order they were
  // written.
  auto newest = t.call("list_notifications");
  ASSERT_EQ(newest.value.size(), 200u);
  for (std::size_t i = 0; i < same.size(); ++i) EXPECT_EQ(newest.value[i]["id"], same[i]) << i;
  EXPECT_EQ(newest.value[3]["id"], ids[249]);
  auto newest_unread = t.call("list_notifications", {{"onlyUnread", true}});
  // The 125 from before and two of the three new ones; `same[1]` is read, so `same[2]` follows
  // `same[0]` directly.
  ASSERT_EQ(newest_unread.value.size(), 127u);
  EXPECT_EQ(newest_unread.value[0]["id"], same[0]);
  EXPECT_EQ(newest_unread.value[1]["id"], same[2]);
}

TEST(NotificationCommands, MarkingAndDeleting) {
  TestApp t;
  t.sign_in("contabil");
  const std::string old_read = add_notification(t, "contabil", 10, true, 100);
  const std::string a = add_notification(t, "contabil", 20);
  const std::string b = add_notification(t, "contabil", 30);
  // Unread rows give -1, which no stamp used here can equal.
  auto read_at = [&](const std::string& id) {
    return q_int(t, "SELECT COALESCE(read_at, -1) FROM notifications WHERE id = '" + id + "'");
  };

  EXPECT_EQ(t.call_text("mark_notification_read", {{"id", "none"}}), "null");
  // Marking an unknown id answers null like a real one, so the count shows that nothing changed:
  // only `old_read` is read.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM notifications WHERE is_read = 1"), 1);
  EXPECT_EQ(t.call_text("mark_notification_read", {{"id", a}}), "null");
  EXPECT_EQ(read_at(a), kStartUnix);
  t.advance(std::chrono::seconds(7));
  t.call("mark_notification_read", {{"id", a}});
  // Marking a read notification again moves its time, unlike marking all, which below leaves read
  // ones as they were.
  EXPECT_EQ(read_at(a), kStartUnix + 7);

  t.advance(std::chrono::seconds(3));
  EXPECT_EQ(t.call_text("mark_all_notifications_read"), "null");
  EXPECT_EQ(read_at(old_read), 100);  // already read: kept
  EXPECT_EQ(read_at(a), kStartUnix + 7);
  // 7 and 3 seconds after the start: `b` was still unread, so it takes the time of this call.
  EXPECT_EQ(read_at(b), kStartUnix + 10);

  const std::string c = add_notification(t, "contabil", 40);
  EXPECT_EQ(t.call_text("delete_notification", {{"id", c}}), "null");  // unread may be deleted one by one
  EXPECT_EQ(t.call_text("delete_notification", {{"id", c}}), R"({"kind":"NotFound","message":"Înregistrare inexistentă"})");
  add_notification(t, "contabil", 50);
  // `old_read`, `a` and `b`; `c` is already gone and the one just added is unread.
  EXPECT_EQ(t.call_text("delete_all_read_notifications"), "3");
  EXPECT_EQ(t.call_text("delete_all_read_notifications"), "0");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM notifications"), 1);  // the unread one stays
  EXPECT_FALSE(t.call("delete_notification").ok);              // id is required
}
