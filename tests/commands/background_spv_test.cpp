// The SPV synchronisation through a scripted ANAF (list, download, tokens):
// claims, received invoices, files and notifications out; the daily task's
// records, its 45-day notice and the tray tooltip; anaf_sync_spv.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <thread>

#include "background/anaf_access.h"
#include "background/spv.h"
#include "background/supervisor.h"
#include "db/settings.h"
#include "error/app_error.h"
#include "platform/fakes.h"
#include "support/app_fixture.h"
#include "support/file_hash.h"
#include "support/spv_zip.h"

namespace tavorin {
namespace {

namespace fs = std::filesystem;
using namespace fixture;
using background::SpvMessage;

// Runs SPV synchronisation passes against canned listings, archives and error texts, then checks
// what they leave in the database, the archive folder, the event queue and the tray. A test fills
// the script through `add` and the failure fields, starts a pass through the fixture's `sync`, a
// command, the daily pass or the supervised task, and reads back which downloads were asked for
// and with which token. The script's callbacks are installed for the whole process and capture the
// script itself, so its destructor puts the earlier ones back. The counters are written under
// `mu`, since some tests run passes on other threads.
struct ScriptedSpv {
  std::mutex mu;
  std::vector<SpvMessage> listing;
  std::map<std::string, std::string> zips;               // by message id
  std::map<std::string, std::string> download_failures;  // by id: the text, once
  std::string list_failure;                              // once
  std::vector<std::string> downloads;                    // "id@token"
  int lists = 0, refreshes = 0;
  bool tokens = true;
  std::function<void()> on_download;  // a hook for overlapping passes

  background::AnafAccess previous = background::anaf_access();
  void install() {
    background::AnafAccess a;
    a.has_tokens = [this](const std::string&) { return tokens; };
    a.access_token = [this](db::Pool&, std::mutex&, const std::string&) -> std::optional<std::string> {
      if (!tokens) return std::nullopt;
      // This stays tok-1 even after a refresh, so a download recorded with tok-2 shows that the
      // pass carried on with the token the refresh returned.
      return std::string("tok-1");
    };
    a.force_refresh = [this](db::Pool&, std::mutex&, const std::string&, const std::string&) {
      std::lock_guard lk(mu);
      ++refreshes;
      return std::string("tok-2");
    };
    a.list_received = [this](const std::string&, const std::string&, int days, bool) {
      std::lock_guard lk(mu);
      // Checked on each listing, so a pass that asks for another span than 60 days fails whichever
      // test it runs in.
      EXPECT_EQ(days, 60);
      ++lists;
      // The text is cleared before the throw: a second listing, in the same pass or the next,
      // succeeds.
      if (!list_failure.empty()) {
        const auto f = list_failure;
        list_failure.clear();
        throw std::runtime_error(f);
      }
      return listing;
    };
    a.download = [this](const std::string& tk, const std::string& id, bool) {
      // The hook runs before `mu` is taken. It may wait for a second download to arrive, and that
      // one could not get in while this one held the lock.
      if (on_download) on_download();
      std::lock_guard lk(mu);
      // Recorded before the scripted failure is looked up, so failed attempts are listed too.
      downloads.push_back(id + "@" + tk);
      if (auto f = download_failures.find(id); f != download_failures.end()) {
        const auto text = f->second;
        download_failures.erase(f);
        throw std::runtime_error(text);
      }
      // An id without an archive makes `at` throw, which the pass sees as one more failed
      // download.
      return zips.at(id);
    };
    background::set_anaf_access(a);
  }
  // Messages are added and never removed, so later passes list the old ones again and must
  // recognise them. The fixed date 202612101030 gives the archive's year folder, 2026, and the
  // text of the default notice. An absent `detalii` and an empty one are different cases.
  void add(const std::string& id, const std::string& zip, std::optional<std::string> detalii = std::nullopt,
           const std::string& tip = "FACTURA PRIMITA") {
    listing.push_back({id, tip, "202612101030", "RO12345674", "idx-" + id, detalii});
    zips[id] = zip;
  }
  ~ScriptedSpv() { background::set_anaf_access(previous); }
};

class Spv : public ::testing::Test {
 protected:
  TestApp t;
  std::string company;
  ScriptedSpv anaf;
  // The signature comes first in the archive, so taking the first XML entry as the invoice would
  // fail these tests.
  std::string invoice_zip = make_zip({{"semnatura_1.xml", "<sig/>"}, {"1.xml", received_ubl("RO111", "Furnizor SRL")}});

  void SetUp() override {
    t.sign_in("admin");
    company = t.add_company("RO12345674", "Alfa SRL");
    anaf.install();
  }
  std::int64_t sync() { return background::sync_spv_for_company(t.app(), t.pool(), company, false); }
  std::int64_t count(const std::string& sql) { return q_int(t, sql); }
  // Every notification deleted through the command, one by one as the user may.
  void clear_notifications() {
    // Goes through the commands rather than SQL. A failed ASSERT leaves only this helper, not the
    // test that called it.
    for (const auto& n : t.call("list_notifications").value)
      ASSERT_TRUE(t.call("delete_notification", {{"id", n["id"]}}).ok);
    ASSERT_EQ(count("SELECT COUNT(*) FROM notifications"), 0);
  }
};

// Three messages give a count of 2: 100 brings an invoice, 101 holds nothing but a signature and
// still counts as a message, and 102 is of the sent type and is passed over.
TEST_F(Spv, ClaimsTakesInAndCountsTheKeptMessagesOnce) {
  anaf.add("100", invoice_zip);
  anaf.add("101", make_zip({{"semnatura_101.xml", "<sig/>"}}), std::string(""));
  anaf.add("102", invoice_zip, std::nullopt, "FACTURA TRIMISA");
  auto events = t.app().events().subscribe();
  EXPECT_EQ(sync(), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM received_invoices"), 1);
  EXPECT_EQ(q_text(t, "SELECT status || '|' || anaf_download_id FROM received_invoices"), "NEW|100");
  EXPECT_EQ(q_text(t, "SELECT title FROM notifications WHERE data = 'spv_msg_100'"), "Factură primită de la Furnizor SRL");
  // The empty details of 101 are kept as an empty body, hence nothing after the bar. Absent
  // details would give the "Mesaj primit la" text instead.
  EXPECT_EQ(q_text(t, "SELECT title || '|' || body FROM notifications WHERE data = 'spv_msg_101'"),
            "Mesaj SPV nou: FACTURA PRIMITA|");
  EXPECT_EQ(count("SELECT COUNT(*) FROM notifications WHERE data = 'spv_msg_102'"), 0) << "a sent invoice is never received";
  EXPECT_TRUE(fs::exists(t.dir() / "archive" / "received" / "RO12345674" / "2026" / "100" / "invoice.xml"));
  {
    // Fingerprinted as written, for the archive's integrity check.
    const auto got = support::file_sha256((t.dir() / "archive/received/RO12345674/2026/100/invoice.xml").string());
    ASSERT_TRUE(got);
    EXPECT_EQ(q_text(t, "SELECT xml_sha256 || '|' || xml_size FROM received_invoices"),
              got->first + "|" + std::to_string(got->second));
  }
  int notices = 0;
  while (auto e = events->next(std::chrono::milliseconds(0)))
    if (e->name == "new_notification") ++notices;
  // Message 100 raises two events, one for its claim and one for its stored invoice; 101 raises
  // one for its claim.
  EXPECT_EQ(notices, 3) << "two claims and one stored invoice";

  anaf.downloads.clear();
  EXPECT_EQ(sync(), 0) << "a second pass claims nothing";
  // The same three messages are listed again, so an empty list shows that known messages are
  // recognised before any download, and that 102 is not fetched either.
  EXPECT_TRUE(anaf.downloads.empty());
}

TEST_F(Spv, AMessageWithoutDetailsAndAFailedDownloadTakenInByTheNextPass) {
  anaf.add("200", invoice_zip);
  anaf.download_failures["200"] = "Timeout";
  // The failed download is not counted and does not throw out of the pass. Its text is used up
  // here, so the next pass gets the archive.
  EXPECT_EQ(sync(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM notifications WHERE data = 'spv_msg_200'"), 0) << "the claim is given back";
  EXPECT_EQ(sync(), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM received_invoices WHERE anaf_download_id = '200'"), 1);

  anaf.add("201", make_zip({{"readme.txt", "x"}}));
  // An archive with no XML in it still counts as one new message, but no invoice is stored for it.
  EXPECT_EQ(sync(), 1);
  EXPECT_EQ(q_text(t, "SELECT body FROM notifications WHERE data = 'spv_msg_201'"), "Mesaj primit la 202612101030");
}

TEST_F(Spv, ARefusedTokenIsRefreshedOnceForTheListAndTheDownloads) {
  anaf.add("300", invoice_zip);
  anaf.list_failure = background::kUnauthorized;
  EXPECT_EQ(sync(), 1);
  // The refused listing is asked once more after the refresh, which makes two listings and one
  // refresh in a single pass.
  EXPECT_EQ(anaf.lists, 2);
  EXPECT_EQ(anaf.refreshes, 1);
  EXPECT_EQ(anaf.downloads, (std::vector<std::string>{"300@tok-2"}));
  // Any repeat of this listing would succeed, because the text is thrown once. An answer that
  // carries the text therefore shows that an error other than a refused token ends the pass
  // without a retry.
  anaf.list_failure = "Nu aveti drept in SPV pentru CIF=12345674";
  EXPECT_EQ(t.call_text("anaf_sync_spv", {{"companyId", company}, {"testMode", false}}),
            R"({"kind":"Other","message":"Nu aveti drept in SPV pentru CIF=12345674"})");
}

TEST_F(Spv, TheCommandAnswersTheCountAndNoTokenAsOther) {
  anaf.add("400", invoice_zip);
  EXPECT_EQ(t.call_text("anaf_sync_spv", {{"companyId", company}, {"testMode", false}}), "1");
  EXPECT_EQ(t.call_text("anaf_sync_spv", {{"companyId", company}, {"testMode", false}}), "0");
  anaf.tokens = false;
  EXPECT_EQ(t.call_text("anaf_sync_spv", {{"companyId", company}, {"testMode", false}}),
            R"({"kind":"Other","message":"No token"})");
}

TEST_F(Spv, OverlappingPassesStoreAMessageOnce) {
  anaf.add("500", invoice_zip);
  std::mutex m;
  std::condition_variable cv;
  int inside = 0;
  anaf.on_download = [&] {
    std::unique_lock lk(m);
    ++inside;
    cv.notify_all();
    // If both passes download, they meet here and overlap for certain. When the claim keeps one of
    // them out, `inside` stays at 1 and the wait ends after 300 ms, so the test cannot hang.
    cv.wait_for(lk, std::chrono::milliseconds(300), [&] { return inside >= 2; });
  };
  std::atomic<std::int64_t> a{0}, b{0};
  std::thread x([&] { a = sync(); });
  std::thread y([&] { b = sync(); });
  x.join();
  y.join();
  // Which thread wins the claim is open, so the sum is checked: one pass counts the message and
  // the other counts nothing.
  EXPECT_EQ(a + b, 1);
  EXPECT_EQ(anaf.downloads.size(), 1u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM received_invoices"), 1);
}

// More messages than one batch of claims: each batch claimed, downloaded
// and taken in while the next one downloads; a failed download's claim goes
// back for the next pass, the others are kept whatever batch they fell in.
TEST_F(Spv, ManyMessagesAreTakenInBatchByBatchAndAFailedDownloadGoesBack) {
  // The supplier codes run from RO1000 to RO1199 and tell the invoices apart. Number 150 repeats
  // RO1149, and number 65 has no invoice in its archive.
  for (int n = 0; n < 200; ++n) {
    const std::string cui = "RO" + std::to_string(1000 + (n == 150 ? 149 : n));  // 150: 149's invoice again
    anaf.add("m" + std::to_string(n),
             n == 65 ? make_zip({{"semnatura_65.xml", "<sig/>"}})
                     : make_zip({{std::to_string(n) + ".xml", received_ubl(cui, "Furnizor " + cui)}}));
  }
  anaf.download_failures["m7"] = "Timeout";
  anaf.download_failures["m130"] = "Timeout";
  // Of 200 messages, two fail to download, which leaves 198 counted. Taking away 65, without an
  // invoice, and 150, a repeat, leaves 196 stored invoices.
  EXPECT_EQ(sync(), 198) << "196 invoices, one archive without one and one invoice stored already";
  EXPECT_EQ(count("SELECT COUNT(*) FROM received_invoices"), 196);
  EXPECT_EQ(count("SELECT COUNT(*) FROM notifications WHERE notification_type = 'SPV_MESSAGE'"), 198);
  EXPECT_EQ(count("SELECT COUNT(*) FROM notifications WHERE data IN ('spv_msg_m7', 'spv_msg_m130')"), 0);
  EXPECT_EQ(q_text(t, "SELECT title FROM notifications WHERE data = 'spv_msg_m150'"), "Factură primită deja");
  // Neither the messages taken in nor the two that failed may leave a pending claim behind.
  EXPECT_EQ(count("SELECT COUNT(*) FROM spv_claims_pending"), 0);
  for (const auto& e : fs::recursive_directory_iterator(t.dir() / "archive"))
    EXPECT_NE(e.path().extension(), ".part") << e.path();

  anaf.downloads.clear();
  EXPECT_EQ(sync(), 2);
  // Just the two that failed are fetched again, in the order of the listing; 196 + 2 then gives
  // the 198 invoices below.
  EXPECT_EQ(anaf.downloads, (std::vector<std::string>{"m7@tok-1", "m130@tok-1"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM received_invoices"), 198);
}

TEST_F(Spv, TheArchiveOverrideNamesTheRoot) {
  const auto elsewhere = t.dir() / "elsewhere";
  db::put_setting_value(t.pool(), "archive_path_override", elsewhere.string());
  anaf.add("600", invoice_zip);
  EXPECT_EQ(sync(), 1);
  // The override replaces the archive folder itself: `received` stands directly under it. The
  // downloaded zip is kept as well as the XML taken from it.
  EXPECT_TRUE(fs::exists(elsewhere / "received" / "RO12345674" / "2026" / "600" / "original.zip"));
}

TEST_F(Spv, TheDailyPassNoticesAStaleSyncAndRecordsOnlyARealOne) {
  struct Case {
    std::int64_t elapsed;
    const char* notice;  // nullptr: none
  };
  // 45 days are 45 × 86,400 = 3,888,000 seconds, so the notice starts exactly there and one second
  // less gives none. 4,000,000 seconds are 46.3 days, reported as 46 whole days.
  const Case cases[] = {{3'888'000, "acum 45 zile"}, {3'887'999, nullptr}, {4'000'000, "acum 46 zile"}};
  anaf.tokens = false;  // no company synchronises
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elapsed);
    // Needed before each case: an unread notice left by the one before would suppress the next, as
    // the check after the loop shows.
    clear_notifications();
    const auto stored = std::to_string(now_unix() - c.elapsed);
    db::put_setting_value(t.pool(), "last_sync_at", stored);
    background::spv_daily_pass(t.app());
    const auto body = q_text(t, "SELECT COALESCE(MAX(body), '') FROM notifications WHERE notification_type = 'spv_sync_stale'");
    if (c.notice)
      EXPECT_NE(body.find(c.notice), std::string::npos) << body;
    else
      EXPECT_EQ(body, "");
    EXPECT_EQ(*db::read_setting(t.pool(), "last_sync_at"), stored) << "nothing synchronised: the time stays";
  }
  background::spv_daily_pass(t.app());
  EXPECT_EQ(count("SELECT COUNT(*) FROM notifications WHERE notification_type = 'spv_sync_stale'"), 1)
      << "an unread notice is not repeated";
  // Covers all four passes so far: without a synchronised company, no run is recorded.
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity_id = 'sync_spv_messages'"), 0);

  // A run in which the company synchronised records it and sets the tooltip.
  platform::RecordingTray tray;
  t.app().set_tray(&tray);
  // From here the company has a token again, so the same daily pass now has something to
  // synchronise.
  anaf.tokens = true;
  // One invoice waits for its verdict: sent, and marked so by the user.
  auto k = t.call("create_contact", {{"input", {{"companyId", company}, {"contactType", "CUSTOMER"}, {"legalName", "Client"}}}});
  ASSERT_TRUE(k.ok) << k.value;
  auto d = t.call("create_invoice_draft",
                  {{"input",
                    {{"companyId", company}, {"contactId", k.value["id"]}, {"series", "FV"}, {"issueDate", "2026-12-01"},
                     {"dueDate", "2026-12-31"},
                     {"lines", {{{"name", "Servicii"}, {"quantity", 1}, {"unit", "buc"}, {"unitPrice", 1}, {"vatRate", 21},
                                 {"vatCategory", "S"}}}}}}});
  ASSERT_TRUE(d.ok) << d.value;
  for (const char* to : {"QUEUED", "SUBMITTED"})
    ASSERT_TRUE(t.call("set_invoice_status", {{"id", d.value["id"]}, {"companyId", company}, {"status", to}}).ok) << to;
  anaf.add("700", invoice_zip);
  const auto r = background::spv_daily_pass(t.app());
  EXPECT_EQ(r.synchronised, 1);
  EXPECT_EQ(r.new_messages, 1);
  EXPECT_EQ(*db::read_setting(t.pool(), "last_sync_at"), std::to_string(now_unix()));
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity_id = 'sync_spv_messages' AND metadata = '{\"result\":\"ok\"}'"), 1);
  // The tooltip is set once in the pass, and its 1 is the invoice moved to SUBMITTED above, not
  // the received one.
  EXPECT_EQ(tray.tooltip_history(), (std::vector<std::string>{"Tavorin — 1 în așteptare"}));
  // The tray is a local and the app outlives it, so the app must drop the pointer before the test
  // returns.
  t.app().set_tray(nullptr);
}

TEST_F(Spv, TheTaskSynchronisesFirstAtFourAfterATenOClockStart) {
  const auto ten = local_instants(2026, 12, 16, 10, 0);
  // The local time must name exactly one instant, or the offsets below would have no fixed start.
  ASSERT_EQ(ten.size(), 1u);
  t.clock().set(ten[0]);
  const auto copy = *t.app().hooks().find_task("sync_spv_messages");
  std::thread sup([&] { background::supervise_task(t.app(), copy); });
  auto lists = [&] {
    std::lock_guard lk(anaf.mu);
    return anaf.lists;
  };
  // The clock may move only once the task sleeps. Moved earlier, the task would work out its wait
  // from the later time.
  for (int i = 0; i < 2000 && waiting_sleepers() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // 10:00 plus 18 hours is 04:00 the next day, so this stops at 03:59:59. The real 80 ms that
  // follow give a pass started too early time to show itself.
  t.advance(std::chrono::hours(18) - std::chrono::seconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(lists(), 0);
  t.advance(std::chrono::seconds(1));
  for (int i = 0; i < 400 && lists() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(lists(), 1);
  // The exit request is what lets `supervise_task` return; without it the join would wait for
  // good.
  t.app().request_exit(0);
  sup.join();
}

}  // namespace
}  // namespace tavorin
