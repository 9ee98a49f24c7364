// The registration points: every registrar in the sources is in the program
// (none dropped by the linker), the lists keep their run order whatever order
// the registrars ran in, and start-up runs what was registered.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "app/startup.h"
#include "background/supervisor.h"
#include "bridge/test_routes.h"
#include "commands/families.h"
#include "ledger/vat_figure_sources.h"
#include "support/app_fixture.h"
#include "support/test_paths.h"

using namespace tavorin;
using fixture::TestApp;
namespace fs = std::filesystem;

namespace {

// The test binary's own task: one pass that only counts, never scheduled.
std::atomic<int> g_probe_passes{0};
// Has a `pass` and no `run`, so nothing schedules it. It gives the tests below a name they can
// look up in every program. `.name` has to stay the first member in the braces, as the source scan
// looks for it right after the opening one.
const hooks::TaskRegistrar kProbeTask({.name = "test_probe",
                                       .order = 1000,
                                       .pass = [](App&) -> std::int64_t { return ++g_probe_passes; }});

// The names the registrars of `kind` give in the files below `dirs`
// (comments left out).
std::multiset<std::string> registrars_in_sources(const std::string& kind) {
  // The `re` delimiter is needed because the pattern itself contains `)"`, which would end a plain
  // raw string early. Group 1 is the registered name.
  const std::regex family(R"re(FamilyRegistrar\s+\w+\s*\(\s*"([a-z0-9_]+)")re");
  const std::regex routes(R"re(TestRouteRegistrar\s+\w+\s*\(\s*"([a-z0-9_]+)")re");
  // `\s*` also matches line breaks, so a registrar may be spread over several lines. For `kind`
  // "Task" this finds `TaskRegistrar kProbeTask({.name = "test_probe"` and yields `test_probe`.
  const std::regex hook(kind + R"re(Registrar\s+\w+\s*\(\s*\{\s*\.name\s*=\s*"([a-z0-9_]+)")re");
  std::multiset<std::string> out;
  // The tests are scanned too, since the probe task above is registered from there and would
  // otherwise be in the program but not in the result.
  for (const char* dir : {"src", "tests"}) {
    for (auto& e : fs::recursive_directory_iterator(fs::path(TAVORIN_SOURCE_DIR) / dir)) {
      if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
      std::ifstream in(e.path());
      std::stringstream text;
      for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(" \t");
        // Only lines that begin with `//` are dropped; a comment after code stays in the text. The
        // `npos` check comes first because `compare` throws when the position is past the end, as
        // it would be on a blank line.
        if (first != std::string::npos && line.compare(first, 2, "//") == 0) continue;
        text << line << '\n';
      }
      // Kept in a named string because the regex iterators point into it during the whole loop.
      const std::string s = text.str();
      const std::regex& re = kind == "Family" ? family : kind == "TestRoute" ? routes : hook;
      for (std::sregex_iterator it(s.begin(), s.end(), re), end; it != end; ++it) out.insert((*it)[1]);
    }
  }
  return out;
}

// A multiset, so the comparison ignores run order but still notices a name that occurs twice on
// one side.
template <class List>
std::multiset<std::string> names_of(const List& list) {
  std::multiset<std::string> out;
  for (const auto& e : list) out.insert(e.name);
  return out;
}

}  // namespace

TEST(Registration, EveryRegistrarInTheSourcesIsInTheProgram) {
  const auto families = cmd::registered_families();
  const auto in_sources = registrars_in_sources("Family");
  // A floor on the count, so that a pattern that no longer matches is reported as a failed scan
  // and not just as a difference in names.
  EXPECT_GE(in_sources.size(), 15u) << "the source scan finds no families";
  EXPECT_EQ(names_of(families), in_sources);

  // Each family adds commands, and the table holds exactly theirs.
  std::size_t total = 0;
  for (const auto& f : families) {
    // A fresh table for each family makes its size that family's own count. Two families adding 3
    // and 4 commands would need a full table of 7.
    cmd::CommandTable t;
    f.add(t);
    EXPECT_GT(t.size(), 0u) << f.name;
    total += t.size();
  }
  EXPECT_EQ(cmd::command_table().size(), total);

  const auto hooks = hooks::registered();
  EXPECT_EQ(names_of(hooks.tasks), registrars_in_sources("Task"));
  EXPECT_EQ(names_of(hooks.recoveries), registrars_in_sources("Recovery"));
  EXPECT_EQ(names_of(hooks.sync), registrars_in_sources("Sync"));
  EXPECT_NE(hooks.find_task("test_probe"), nullptr);
  EXPECT_EQ(names_of(bridge::registered_test_routes()), registrars_in_sources("TestRoute"));
  // The documents beside the invoices that the VAT reconciliation counts.
  EXPECT_EQ(names_of(ledger::vat_figure_sources()), registrars_in_sources("VatFigure"));
  // The comparison above would still hold if a source vanished together with its registrar. This
  // fixed list does not, so it has to be edited whenever a source is added or removed.
  EXPECT_EQ(names_of(ledger::vat_figure_sources()),
            (std::multiset<std::string>{"advance_settlements", "fiscal_receipts"}));
}

TEST(Registration, ListsKeepTheirRunOrderAndRefuseATwiceRegisteredName) {
  hooks::Hooks h;
  h.add(hooks::BackgroundTask{.name = "b", .order = 20});
  h.add(hooks::BackgroundTask{.name = "z", .order = 10});
  h.add(hooks::BackgroundTask{.name = "a", .order = 20});
  std::vector<std::string> order;
  for (auto& t : h.tasks) order.push_back(t.name);
  // Lower `order` first, then the name decides a tie: z (10), then a and b (both 20), although b
  // was added first.
  EXPECT_EQ(order, (std::vector<std::string>{"z", "a", "b"}));
  // The name alone decides; a different `order` does not make it a new task.
  EXPECT_THROW(h.add(hooks::BackgroundTask{.name = "a", .order = 1}), std::logic_error);

  h.add(hooks::StartupRecovery{.name = "late", .order = 1, .phase = hooks::RecoveryPhase::Background});
  h.add(hooks::StartupRecovery{.name = "first", .order = 9, .phase = hooks::RecoveryPhase::Blocking});
  // The phase outranks `order`: the blocking recovery with 9 comes before the background one with
  // 1.
  EXPECT_EQ(h.recoveries.front().name, "first");
  EXPECT_THROW(h.add(hooks::SyncContributor{.name = "s"}); h.add(hooks::SyncContributor{.name = "s"}), std::logic_error);
}

TEST(Registration, EachProgramStartsWithTheRegisteredHooksAndKeepsItsOwnAdditions) {
  TestApp a, b;
  a.app().hooks().add(hooks::BackgroundTask{.name = "only_in_a"});
  EXPECT_NE(a.app().hooks().find_task("only_in_a"), nullptr);
  EXPECT_EQ(b.app().hooks().find_task("only_in_a"), nullptr);
  EXPECT_NE(b.app().hooks().find_task("test_probe"), nullptr);
}

TEST(StartBackground, RecoveriesPerActiveCompanyAroundTheSupervisedTasks) {
  TestApp t;
  t.sign_in("admin");
  const auto c1 = t.add_company("RO12345674", "Alfa SRL");
  const auto c2 = t.add_company("9999999994", "Beta SRL");
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> seen;
  // Called from the hooks, which may run on other threads, so the lock guards `seen`; the
  // notification wakes the wait near the end of the test.
  auto note = [&](std::string s) {
    std::lock_guard lk(mu);
    seen.push_back(std::move(s));
    cv.notify_all();
  };
  auto& h = t.app().hooks();
  h.add(hooks::StartupRecovery{.name = "blocking",
                               .phase = hooks::RecoveryPhase::Blocking,
                               .run = [&](App&, db::Pool&, const std::string& id) -> std::int64_t {
                                 note("blocking " + id);
                                 // Thrown after the note, so the attempt is recorded. The failure
                                 // must neither escape `start_background` nor keep the other
                                 // company from its recovery.
                                 if (id == c1) throw std::runtime_error("half a transfer");
                                 return 1;
                               }});
  h.add(hooks::StartupRecovery{.name = "afterwards",
                               .phase = hooks::RecoveryPhase::Background,
                               .run = [&](App&, db::Pool&, const std::string& id) -> std::int64_t {
                                 note("afterwards " + id);
                                 return 0;
                               }});
  std::atomic<int> starts{0};
  h.add(hooks::BackgroundTask{.name = "flaky",
                              .run =
                                  [&](App& app) {
                                    // Fails twice, then waits for the program to stop.
                                    const int n = ++starts;
                                    note("flaky run " + std::to_string(n));
                                    if (n < 3) throw std::runtime_error("boom");
                                    background::wait_for(app, std::chrono::hours(24 * 365));
                                  },
                              .restart_delay = std::chrono::milliseconds(10)});
  h.add(hooks::BackgroundTask{.name = "on_demand_only", .pass = [&](App&) -> std::int64_t {
                                note("on demand");
                                return 0;
                              }});

  start_background(t.app(), t.pool());
  {
    // The blocking recovery ran for both companies before start_background returned.
    std::lock_guard lk(mu);
    // Must be an ASSERT: the range below reads two entries. More may be there already, as
    // background work can have started, and the set leaves the order of the two companies open.
    ASSERT_GE(seen.size(), 2u);
    std::set<std::string> first(seen.begin(), seen.begin() + 2);
    EXPECT_EQ(first, (std::set<std::string>{"blocking " + c1, "blocking " + c2}));
  }
  // The restart delay runs on the program clock: move it until the third run.
  for (int i = 0; i < 2000 && starts.load() < 3; ++i) {
    // Each step equals the restart delay; the short real sleep gives the task's thread time to
    // react. The limit of 2000 steps ends the loop if the third run never comes.
    t.clock().advance(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::unique_lock lk(mu);
  // Seven notes are 2 blocking, 2 afterwards and 3 flaky runs. Waiting on `seen` and not on
  // `starts` matters, because a run raises the counter before it writes its note.
  ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(10), [&] { return seen.size() >= 7; }));
  std::multiset<std::string> all(seen.begin(), seen.end());
  EXPECT_EQ(all.count("flaky run 3"), 1u);
  EXPECT_EQ(all.count("afterwards " + c1) + all.count("afterwards " + c2), 2u);
  EXPECT_EQ(all.count("on demand"), 0u) << "a task without `run` is never scheduled";
  // Released before the clock moves, so that a hook that wakes up can write its note without
  // blocking on this thread.
  lk.unlock();
  // Five seconds are 500 restart delays, ample for a second start to show while the third run is
  // still waiting.
  t.clock().advance(std::chrono::seconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(starts.load(), 3) << "a run that is still running is not started twice";
}
