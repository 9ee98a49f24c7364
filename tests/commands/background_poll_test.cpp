// The status poll through a scripted ANAF (tokens, status replies, 401s):
// statuses, notifications and events out; its task's first pass 900 s after
// start; its share of manual_sync.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "background/anaf_access.h"
#include "background/poll.h"
#include "app/tray.h"
#include "background/supervisor.h"
#include "error/app_error.h"
#include "platform/fakes.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/clock.h"

namespace tavorin {
namespace {

using namespace fixture;
using background::UploadStatus;

// ANAF's status answers scripted by the test, which names each upload by a
// label of its own ("u-ok"): `label_of` gives the label of an upload id.
struct ScriptedAnaf {
  std::map<std::string, UploadStatus> replies;  // by upload label
  std::map<std::string, std::string> failures;  // by upload label: the error text, once
  std::vector<std::string> asked;               // "label@token"
  std::map<std::string, std::string> label_of;  // upload id → label
  std::string token = "tok-1";
  int refreshes = 0;
  std::mutex mu;

  background::AnafAccess previous = background::anaf_access();
  void install() {
    background::AnafAccess a;
    a.has_tokens = [](const std::string&) { return true; };
    a.access_token = [this](db::Pool&, std::mutex&, const std::string&) -> std::optional<std::string> { return token; };
    a.force_refresh = [this](db::Pool&, std::mutex&, const std::string&, const std::string&) {
      std::lock_guard lk(mu);
      ++refreshes;
      return std::string("tok-2");
    };
    a.status = [this](const std::string& tk, const std::string& upload_id, bool) {
      std::lock_guard lk(mu);
      const std::string upload = label_of.count(upload_id) ? label_of.at(upload_id) : upload_id;
      asked.push_back(upload + "@" + tk);
      if (auto f = failures.find(upload); f != failures.end()) {
        const auto text = f->second;
        failures.erase(f);
        throw std::runtime_error(text);
      }
      return replies.at(upload);
    };
    a.explain = [](std::string_view t) { return "Explicat: " + std::string(t); };
    background::set_anaf_access(a);
  }
  ~ScriptedAnaf() { background::set_anaf_access(previous); }
};

// A company signed in to the fake ANAF, which takes the uploads; the poll's
// status queries go to the scripted answers.
class Poll : public ::testing::Test {
 protected:
  books::Books b;
  TestApp& t = b.t;
  std::string company = b.co;
  std::shared_ptr<platform::RecordingNotifier> notifier = std::make_shared<platform::RecordingNotifier>();
  ScriptedAnaf anaf;

  void SetUp() override {
    b.anaf();
    t.app().set_notifier(notifier);
    anaf.install();
  }
  // A draft sent to ANAF, its upload named `upload` for the scripted answers;
  // without a name, one the user marked as sent (no upload id). Its id.
  std::string submitted(const std::string& upload) {
    const std::string id = b.invoice().series("FV").line("Servicii", "1.00").date("2026-12-01").due("2026-12-31").draft();
    if (upload.empty()) {
      for (const char* to : {"QUEUED", "SUBMITTED"}) b.ok("set_invoice_status", {{"id", id}, {"companyId", company}, {"status", to}});
      return id;
    }
    // What the submission itself tells the user is not what these tests read.
    const auto listening = t.app().notifier();
    t.app().set_notifier(std::make_shared<platform::RecordingNotifier>());
    const Json sent = b.ok("anaf_submit_invoice", {{"companyId", company}, {"invoiceId", id}, {"testMode", false}});
    t.app().set_notifier(listening);
    std::lock_guard lk(anaf.mu);
    anaf.label_of[sent.get<std::string>()] = upload;
    return id;
  }
  std::string status_of(const std::string& id) { return q_text(t, "SELECT status FROM invoices WHERE id = '" + id + "'"); }
};

TEST_F(Poll, VerdictsByStateByteForByte) {
  struct Case {
    const char* what;
    UploadStatus reply;
    const char* status;
    const char* reason;  // rejection_reason
  };
  const Case cases[] = {
      {"ok", {"ok", {}, std::string("5001"), {}}, "VALIDATED", "NULL"},
      {"OK in capitals", {"OK", {}, {}, {}}, "SUBMITTED", "NULL"},
      {"ok with a blank", {" ok", {}, {}, {}}, "SUBMITTED", "NULL"},
      {"in processing", {"in prelucrare", {}, {}, {}}, "SUBMITTED", "NULL"},
      {"nok with descriere and erori", {"nok", std::string("E1"), {}, std::string("E2")}, "REJECTED", "Explicat: E1"},
      {"nok with erori only", {"nok", {}, {}, std::string("E2")}, "REJECTED", "Explicat: E2"},
      {"nok with neither", {"nok", {}, {}, {}}, "REJECTED", "NULL"},
      {"XML with errors", {"XML cu erori nepreluat de sistem", {}, {}, {}}, "REJECTED", "XML cu erori nepreluat de sistem"},
  };
  std::vector<std::string> ids;
  for (const auto& c : cases) {
    ids.push_back(submitted(std::string("u-") + c.what));
    anaf.replies[std::string("u-") + c.what] = c.reply;
  }
  const auto no_upload = submitted("");
  auto events = t.app().events().subscribe();

  EXPECT_EQ(background::poll_submitted_for_company(t.app(), t.pool(), company, *t.state().token_refresh_lock, true),
            static_cast<std::int64_t>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(status_of(ids[i]), cases[i].status);
    EXPECT_EQ(q_text(t, "SELECT COALESCE(rejection_reason, 'NULL') FROM invoices WHERE id = '" + ids[i] + "'"),
              cases[i].reason);
  }
  EXPECT_EQ(status_of(no_upload), "SUBMITTED");
  EXPECT_EQ(q_text(t, "SELECT anaf_index FROM invoices WHERE id = '" + ids[0] + "'"), "5001");

  const auto shown = notifier->shown();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].title, "✓ Factură validată");
  EXPECT_EQ(shown[0].body, "Factura FV-0001 a fost validată de ANAF.");
  EXPECT_EQ(shown[1].title, "✗ Factură respinsă");
  EXPECT_EQ(shown[1].body, "Factura FV-0005 a fost respinsă: Explicat: E1");
  EXPECT_EQ(shown[3].body, "Factura FV-0007 a fost respinsă: Verificați detaliile");
  int changed = 0;
  while (auto e = events->next(std::chrono::milliseconds(0)))
    if (e->name == "invoice_status_changed") ++changed;
  EXPECT_EQ(changed, 5);

  // The queries of one upload are spaced out (an old upload: every 6 hours):
  // a pass at once asks nothing, one 6 hours later only what is still
  // SUBMITTED with an upload id.
  anaf.asked.clear();
  EXPECT_EQ(background::poll_submitted_for_company(t.app(), t.pool(), company, *t.state().token_refresh_lock, false), 0);
  t.advance(std::chrono::hours(6));
  EXPECT_EQ(background::poll_submitted_for_company(t.app(), t.pool(), company, *t.state().token_refresh_lock, false), 3);
  EXPECT_EQ(notifier->shown().size(), 5u) << "a silent pass shows nothing";
}

// The user is told of a verdict (the notice, the page's event beside it) only
// once it is stored: a page that refreshes on the event reads the verdict, not
// the state before it.
TEST_F(Poll, EachVerdictIsStoredBeforeItIsAnnounced) {
  struct Reading final : platform::OsNotifier {
    TestApp* app = nullptr;
    std::vector<std::string> seen;
    void show(const std::string&, const std::string& body) override {
      const std::string number = body.substr(std::string("Factura ").size(), body.find(' ', 8) - 8);
      seen.push_back(number + " " + q_text(*app, "SELECT status FROM invoices WHERE full_number = '" + number + "'"));
    }
  };
  auto reading = std::make_shared<Reading>();
  reading->app = &t;
  t.app().set_notifier(reading);
  submitted("u-ok");
  submitted("u-nok");
  anaf.replies["u-ok"] = {"ok", {}, std::string("7001"), {}};
  anaf.replies["u-nok"] = {"nok", std::string("E1"), {}, {}};
  background::poll_submitted_for_company(t.app(), t.pool(), company, *t.state().token_refresh_lock, true);
  EXPECT_EQ(reading->seen, (std::vector<std::string>{"FV-0001 VALIDATED", "FV-0002 REJECTED"}));
}

TEST(PollSpacing, QueriesOfOneUploadThinOutAsItAges) {
  const std::int64_t sent = 1'000'000;
  struct Case {
    std::int64_t age, since_last;
    bool due;
  };
  const Case cases[] = {{600, 899, false}, {600, 900, true}, {3599, 900, true}, {3600, 900, false}, {3600, 3600, true},
                        {86399, 3599, false}, {86400, 3600, false}, {86400, 21600, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.age) + "/" + std::to_string(c.since_last));
    EXPECT_EQ(background::status_query_due(sent, sent + c.age - c.since_last, sent + c.age), c.due);
  }
  EXPECT_TRUE(background::status_query_due(sent, std::nullopt, sent));
  // Never more than 31 queries in any day of an upload's life.
  for (std::int64_t day = 0; day < 3; ++day) {
    int asked = 0;
    std::optional<std::int64_t> last;
    for (std::int64_t t = 0; t < 86400 * 3; t += 300)
      if (background::status_query_due(sent, last, sent + t)) {
        last = sent + t;
        if (t / 86400 == day) ++asked;
      }
    EXPECT_LE(asked, 31) << "day " << day;
  }
}

TEST_F(Poll, ARefusedTokenIsRefreshedOnceAndKeptForTheRest) {
  const auto a = submitted("u-a"), b = submitted("u-b"), c = submitted("u-c");
  anaf.failures["u-a"] = background::kUnauthorized;
  anaf.failures["u-b"] = "Eroare server ANAF (503 Service Unavailable).";
  for (auto u : {"u-a", "u-b", "u-c"}) anaf.replies[u] = {"ok", {}, {}, {}};
  EXPECT_EQ(background::poll_submitted_for_company(t.app(), t.pool(), company, *t.state().token_refresh_lock, false), 3);
  EXPECT_EQ(anaf.asked, (std::vector<std::string>{"u-a@tok-1", "u-a@tok-2", "u-b@tok-2", "u-c@tok-2"}));
  EXPECT_EQ(anaf.refreshes, 1);
  EXPECT_EQ(status_of(a), "VALIDATED");
  EXPECT_EQ(status_of(b), "SUBMITTED") << "a failed query leaves the invoice for the next pass";
  EXPECT_EQ(status_of(c), "VALIDATED");
}

TEST_F(Poll, ACompanyWithoutTokensIsNotAsked) {
  submitted("u-1");
  anaf.token.clear();
  background::AnafAccess a = background::anaf_access();
  a.access_token = [](db::Pool&, std::mutex&, const std::string&) -> std::optional<std::string> { return std::nullopt; };
  background::set_anaf_access(a);
  EXPECT_EQ(background::poll_submitted_for_company(t.app(), t.pool(), company, *t.state().token_refresh_lock, true), 0);
  EXPECT_TRUE(anaf.asked.empty());
}

TEST_F(Poll, ManualSyncCountsTheQueriedInvoices) {
  submitted("u-1");
  submitted("u-2");
  anaf.replies["u-1"] = {"ok", {}, {}, {}};
  anaf.replies["u-2"] = {"in prelucrare", {}, {}, {}};
  const auto r = t.call("manual_sync");
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["statusPolls"], 2);
  EXPECT_TRUE(notifier->shown().empty()) << "manual_sync changes statuses silently";
}

TEST_F(Poll, TheTraySyncTellsTheUserOfEachVerdict) {
  submitted("u-1");
  submitted("u-2");
  anaf.replies["u-1"] = {"ok", {}, {}, {}};
  anaf.replies["u-2"] = {"in prelucrare", {}, {}, {}};
  const auto outcome = tray_sync(t.app());
  EXPECT_EQ(outcome.status_polls, 2);
  ASSERT_EQ(notifier->shown().size(), 1u) << "one verdict, one notification; a waiting invoice says nothing";
}

TEST_F(Poll, TheTaskPollsFirstNineHundredSecondsAfterItsStartThenAfterEachPause) {
  const auto* task = t.app().hooks().find_task("poll_submitted_invoices");
  ASSERT_NE(task, nullptr);
  const auto copy = *task;
  submitted("u-1");  // sent just now: in its first hour it is asked every 15 minutes
  anaf.replies["u-1"] = {"in prelucrare", {}, {}, {}};
  std::thread sup([&] { background::supervise_task(t.app(), copy); });
  auto passes = [&] {
    return q_int(t, "SELECT COUNT(*) FROM audit_log WHERE action = 'background_task_run' AND entity_id = 'poll_status'");
  };
  auto wait_passes = [&](std::int64_t want) {
    for (int i = 0; i < 400 && passes() < want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return passes();
  };
  for (int i = 0; i < 2000 && waiting_sleepers() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  t.advance(std::chrono::seconds(899));
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(passes(), 0);
  t.advance(std::chrono::seconds(1));
  EXPECT_EQ(wait_passes(1), 1);
  for (int i = 0; i < 2000 && waiting_sleepers() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  t.advance(std::chrono::seconds(900));
  EXPECT_EQ(wait_passes(2), 2);
  t.app().request_exit(0);
  sup.join();
  EXPECT_EQ(anaf.asked.size(), 2u);
}

}  // namespace
}  // namespace tavorin
