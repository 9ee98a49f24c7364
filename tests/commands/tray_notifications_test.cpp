// The tray menu and its actions, and the two kinds of notification, through
// the recording stand-ins of the window, the tray and the OS notifier.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/tray.h"
#include "db/settings.h"
#include "system/notifications.h"
#include "platform/fakes.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::TestApp;

namespace {

// Reads until next() brings nothing within the wait, so each call lasts at least one wait beyond
// the last event. An empty result means only that nothing came in that time.
std::vector<platform::Event> drain(std::shared_ptr<platform::EventBus::Subscription>& sub,
                                   std::chrono::milliseconds wait = std::chrono::milliseconds(50)) {
  std::vector<platform::Event> out;
  while (auto e = sub->next(wait)) out.push_back(*e);
  return out;
}

}  // namespace

TEST(Tray, MenuEntriesInOrder) {
  TestApp t;
  platform::RecordingTray tray;
  build_tray(t.app(), tray);
  std::vector<std::pair<std::string, std::string>> got;
  // A separator is an entry with an empty id and an empty text, so the comparison holds their
  // places too.
  for (auto& e : tray.menu) got.emplace_back(e.id, e.text);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"show", "Deschide Tavorin"}, {"", ""},          {"new_invoice", "Factură nouă"},
      {"new_receipt", "Chitanță nouă"}, {"new_contact", "Client / Furnizor nou"}, {"", ""},
      {"sync", "Sincronizare ANAF"}, {"", ""},         {"quit", "Ieșire"},
  };
  EXPECT_EQ(got, want);
}

TEST(Tray, NavigationShowsTheWindowAndSendsTheRoute) {
  TestApp t;
  auto win = std::make_shared<platform::RecordingWindow>();
  t.app().set_main_window(win);
  platform::RecordingTray tray;
  build_tray(t.app(), tray);
  // Subscribed before the clicks, so that all three events fall within the subscription.
  auto sub = t.app().events().subscribe();
  for (auto id : {"new_invoice", "new_receipt", "new_contact"}) tray.on_menu(id);
  auto events = drain(sub);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "tray_navigate");
  EXPECT_EQ(events[0].payload, "/invoices/new");
  EXPECT_EQ(events[1].payload, "/receipts");
  EXPECT_EQ(events[2].payload, "/contacts");
  EXPECT_EQ(win->calls(), (std::vector<std::string>{"show", "set_focus", "show", "set_focus", "show", "set_focus"}));

  // "show" and a left click (release only) show and focus; nothing un-minimises.
  tray.on_menu("show");
  tray.on_icon(platform::TrayIconEvent::LeftClickDown);
  tray.on_icon(platform::TrayIconEvent::RightClick);
  tray.on_icon(platform::TrayIconEvent::LeftClickUp);
  const auto calls = win->calls();
  // Six calls from the three entries above, two from "show" and two from the release of the left
  // button; the press and the right click add none.
  EXPECT_EQ(calls.size(), 10u);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "unminimize"), 0);
}

TEST(Tray, WithoutAWindowNavigationSendsNothing) {
  TestApp t;
  auto sub = t.app().events().subscribe();
  handle_tray_menu(t.app(), "new_invoice");
  // An id the menu does not have is passed over without an exception.
  handle_tray_menu(t.app(), "unknown");
  EXPECT_TRUE(drain(sub).empty());
}

TEST(Tray, QuitEndsWithCodeZero) {
  TestApp t;
  // The code is only recorded on the app; the process goes on, or the check below could not run.
  handle_tray_menu(t.app(), "quit");
  EXPECT_EQ(t.app().exit_code(), 0);
}

TEST(TraySync, RunsBothStepsForEveryCompanyWithTokensThenReports) {
  TestApp t;
  books::Companies co;
  // Added as c2, c1, c3, while the calls below come as c1, c2: the companies are not taken in the
  // order they were added.
  co.add(t, "c2", "Beta SRL");
  co.add(t, "c1", "Alfa SRL");
  co.add(t, "c3", "Gama SRL");
  co.add(t, "c4", "Delta SRL", false);
  db::put_setting(t.pool(), "use_anaf_test_env", "1");
  std::vector<std::string> calls;
  std::mutex mu;
  // Turns away c3 only. c4 passes it and still must not show in the calls, so what leaves c4 out
  // is not this predicate.
  auto has_tokens = [&](const std::string& id) { return id != co["c3"]; };
  // Registered first but with order 20, so the poll with order 10 has to run before it for each
  // company.
  t.app().hooks().add(hooks::SyncContributor{
      .name = "spv_sync",
      .order = 20,
      .counts = hooks::SyncCount::NewReceived,
      .marks_sync = true,
      .applies = has_tokens,
      .run = [&](const hooks::SyncContext& cx) -> std::int64_t {
        std::lock_guard lk(mu);
        calls.push_back("spv " + co.label(cx.company_id) + (cx.use_test_env ? " test" : " prod"));
        return 2;
      }});
  t.app().hooks().add(hooks::SyncContributor{
      .name = "status_poll",
      .order = 10,
      .counts = hooks::SyncCount::StatusPolls,
      .applies = has_tokens,
      .run = [&](const hooks::SyncContext& cx) -> std::int64_t {
        std::lock_guard lk(mu);
        calls.push_back("poll " + co.label(cx.company_id));
        // Thrown after the call is noted: "poll c1" is in the list, and "spv c1" still follows it.
        if (cx.company_id == co["c1"]) throw AppError::other("ANAF indisponibil");
        return 5;
      }});
  auto sub = t.app().events().subscribe();
  const auto outcome = tray_sync(t.app());
  EXPECT_EQ(calls, (std::vector<std::string>{"poll c1", "spv c1 test", "poll c2", "spv c2 test"}));
  // The failed poll of c1 counts nothing; the steps that went through answer their counts.
  EXPECT_EQ(outcome.status_polls, 5);
  // Two for each of c1 and c2. Two steps for two companies make 4 attempted, and the failed poll
  // of c1 leaves 3 succeeded.
  EXPECT_EQ(outcome.new_received, 4);
  EXPECT_EQ(outcome.attempted, 4);
  EXPECT_EQ(outcome.succeeded, 3);
  auto events = drain(sub);
  // One event for the whole run, not one for each company or step.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "sync_completed");
  EXPECT_EQ(compact(events[0].payload), R"({"source":"tray"})");
  // spv_sync has marks_sync set and went through for both companies, and still this setting stays
  // unwritten.
  EXPECT_FALSE(db::read_setting(t.pool(), "last_sync_at").has_value());
}

TEST(TraySync, WithoutStateNothingHappens) {
  TestApp t(false);
  auto sub = t.app().events().subscribe();
  tray_sync(t.app());
  EXPECT_TRUE(drain(sub).empty());
}

TEST(Notifications, InsertAndReadBack) {
  TestApp t;
  auto n = notifications::insert_notification(t.pool(), "contract_expiry", "Contract", "Expiră mâine", std::nullopt);
  // The length of a UUID as text, hyphens included.
  EXPECT_EQ(n.id.size(), 36u);
  EXPECT_FALSE(n.is_read);
  EXPECT_FALSE(n.read_at.has_value());
  EXPECT_FALSE(n.os_notification_shown);
  EXPECT_EQ(n.created_at, fixture::kStartUnix);
  // Compared as text, so the order of the fields is held as well, and absent values must be
  // written as null rather than left out.
  EXPECT_EQ(compact(n.to_json()), R"({"id":")" + n.id +
                                      R"(","notificationType":"contract_expiry","title":"Contract","body":"Expiră mâine",)"
                                      R"("data":null,"isRead":false,"readAt":null,"osNotificationShown":false,"createdAt":)" +
                                      std::to_string(fixture::kStartUnix) + R"(,"companyId":null})");
  // The same non-empty key twice is refused; empty or absent keys never conflict.
  notifications::insert_notification(t.pool(), "SPV_MESSAGE", "a", "b", std::string("spv_msg_1"));
  EXPECT_THROW(notifications::insert_notification(t.pool(), "SPV_MESSAGE", "a", "b", std::string("spv_msg_1")),
               db::Error);
  // A plain UNIQUE column in SQLite takes NULL many times but refuses a second empty string, so
  // the empty key needs its own exception.
  notifications::insert_notification(t.pool(), "x", "a", "b", std::string(""));
  notifications::insert_notification(t.pool(), "x", "a", "b", std::string(""));
  notifications::insert_notification(t.pool(), "x", "a", "b", std::nullopt);
}

TEST(Notifications, QuietHoursAndChannels) {
  TestApp t;  // TZ=Europe/Bucharest: UTC+2 in December
  auto notifier = std::make_shared<platform::RecordingNotifier>();
  t.app().set_notifier(notifier);
  // The start less 10 and 2 hours is local midnight, to which the time of day is added: 12:00
  // gives back kStartUnix, 21:59 lies 9 h 59 min after it. All cases share one local day, so the
  // clock also moves backwards between them.
  auto at_local = [&](int h, int m) {
    t.clock().set(Clock::time_point(std::chrono::seconds(fixture::kStartUnix - 10 * 3600 - 2 * 3600 + h * 3600 + m * 60)));
  };
  // Compares the count before and after, because the one notifier keeps what earlier cases showed.
  auto shown = [&](const std::string& kind) {
    const auto before = notifier->shown().size();
    notifications::show_os_notification(t.app(), kind, "T", "B");
    return notifier->shown().size() > before;
  };
  // The quiet time runs from 22:00 up to but not including 07:00: 21:59 shows, 22:00 and 6:59 do
  // not, 7:00 does. Only the exact text "1" turns it on, so "true" at 23:00 still shows.
  struct Case {
    const char* quiet;  // nullptr: no row
    int h, m;
    bool want;
  } quiet_cases[] = {
      {nullptr, 3, 0, true},  // first: no row has been written yet
      {"1", 21, 59, true}, {"1", 22, 0, false}, {"1", 23, 30, false}, {"1", 0, 0, false}, {"1", 6, 59, false},
      {"1", 7, 0, true},   {"true", 23, 0, true}, {"0", 23, 0, true},
  };
  for (auto& c : quiet_cases) {
    if (c.quiet)
      db::put_setting(t.pool(), "quiet_hours", c.quiet);
    else
      ASSERT_FALSE(db::read_setting(t.pool(), "quiet_hours").has_value());
    at_local(c.h, c.m);
    EXPECT_EQ(shown("validated"), c.want) << (c.quiet ? c.quiet : "none") << " " << c.h << ":" << c.m;
  }
  // Noon lies outside the quiet time, so from here the channel alone decides.
  at_local(12, 0);
  // The value must be "os" to the letter: another case or a trailing space hides the notification,
  // as any unknown value here does. Only a missing row, checked last with "general", counts as
  // shown.
  struct Chan {
    const char* value;
    bool want;
  } chans[] = {{"os", true}, {"inapp", false}, {"off", false}, {"OS", false}, {"os ", false}};
  for (auto& c : chans) {
    db::put_setting(t.pool(), "notif_pref_validated", c.value);
    EXPECT_EQ(shown("validated"), c.want) << c.value;
  }
  EXPECT_TRUE(shown("general"));  // no channel row: shown
}
