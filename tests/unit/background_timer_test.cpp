// The daily timer's DST rules, the program clock's waits and the supervisor,
// all on the virtual clock (TZ=Europe/Bucharest).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "support/log.h"
#include "background/supervisor.h"
#include "support/app_fixture.h"
#include "support/clock.h"

namespace tavorin {
namespace {

using namespace std::chrono;
using fixture::TestApp;

// The one instant of a local wall time that exists once (or its first).
Clock::time_point local(int y, int mo, int d, int h, int mi, int s = 0) {
  // The list is empty when the clock change skips this time; the exception then stops a mistyped
  // case before front() is called on nothing.
  const auto found = local_instants(y, mo, d, h, mi, s);
  if (found.empty()) throw std::runtime_error("no such local time");
  return found.front();
}

struct DailyCase {
  const char* what;
  Clock::time_point now;
  unsigned hour, minute;
  nanoseconds wait;
};

TEST(DailyTimer, WaitsFollowTheLocalCalendarAndItsClockChanges) {
  const auto half = milliseconds(500);
  // A time equal to now counts as passed, hence the full 24 hours. An hour or minute out of range
  // falls back to 04:00, which is 18 hours after 10:00. On the autumn day the first 03:30 is 90
  // minutes after 02:00, the second would be 150. On the spring evening 09:00 passed 11 hours ago,
  // so the wait is 24 - 11 = 13 hours, although only 12 lie before 09:00 on the new wall clock.
  const DailyCase cases[] = {
      {"half a minute before", local(2026, 12, 16, 9, 9, 30), 9, 10, seconds(30)},
      {"half a second after: tomorrow", local(2026, 12, 16, 9, 10, 0) + half, 9, 10, hours(24) - half},
      {"exactly at the time: tomorrow", local(2026, 12, 16, 9, 10, 0), 9, 10, hours(24)},
      {"hour 24 means 04:00", local(2026, 12, 16, 10, 0), 24, 0, hours(18)},
      {"minute 60 means 04:00", local(2026, 12, 16, 10, 0), 8, 60, hours(18)},
      {"04:00 before it", local(2026, 12, 16, 3, 0), 4, 0, hours(1)},
      // 2026-03-29: 03:00 EET jumps to 04:00 EEST; 03:30 does not exist.
      {"inside the skipped hour: 24 h", local(2026, 3, 29, 1, 0), 3, 30, hours(24)},
      // 2026-10-25: 04:00 EEST goes back to 03:00 EET; 03:30 happens twice.
      {"repeated hour: the first one", local(2026, 10, 25, 2, 0), 3, 30, minutes(90)},
      // Today's 09:00 has passed; 24 h on is 10:00 on the summer-time day.
      {"evening before spring", local(2026, 3, 28, 20, 0), 9, 0, hours(13)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(daily_wait(c.now, c.hour, c.minute), c.wait);
  }
  // The wake-up on the summer-time morning reads 10:00 on the wall.
  const auto wake = local(2026, 3, 28, 20, 0) + duration_cast<Clock::time_point::duration>(daily_wait(local(2026, 3, 28, 20, 0), 9, 0));
  EXPECT_EQ(to_local(wake).hour, 10);
  EXPECT_EQ(to_local(wake).utc_offset_seconds, 3 * 3600);
}

TEST(LocalTime, SkippedAndRepeatedWallTimes) {
  EXPECT_TRUE(local_instants(2026, 3, 29, 3, 30).empty());
  const auto twice = local_instants(2026, 10, 25, 3, 30);
  ASSERT_EQ(twice.size(), 2u);
  // Both carry the same wall time but lie an hour apart; the earlier one still has the summer
  // offset of three hours.
  EXPECT_EQ(twice[1] - twice[0], hours(1));
  EXPECT_EQ(to_local(twice[0]).utc_offset_seconds, 3 * 3600);
  EXPECT_EQ(local_instants(2026, 12, 16, 9, 10).size(), 1u);
}

// Runs `body` on a thread until the test ends it with a stop.
struct Sleeper {
  std::thread th;
  std::atomic<bool> done{false};
  std::atomic<bool> result{false};
  template <class F>
  explicit Sleeper(F f) : th([this, f] {
    result = f();
    done = true;
  }) {}
  // The destructor waits for the thread, so a test has to end the sleep, by advancing the clock or
  // by a stop, before the scope closes.
  ~Sleeper() {
    if (th.joinable()) th.join();
  }
};

// Polls in real time, not on the virtual clock: 2000 tries of 5 ms are about ten seconds, with one
// last try at the end.
bool eventually(const std::function<bool()>& p) {
  for (int i = 0; i < 2000; ++i) {
    if (p()) return true;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return p();
}

// A short real pause that gives a thread woken too early the chance to show itself before a test
// checks that nothing happened.
void settle() { std::this_thread::sleep_for(milliseconds(60)); }

// Until `n` threads wait on the program clock.
bool asleep(std::size_t n) {
  // Used before the clock is advanced: a wait begun after the jump would count from the later time
  // and miss the tick the test expects.
  return eventually([n] { return waiting_sleepers() >= n; });
}

TEST(ClockWaits, FollowTheVirtualClockItsReplacementAndStop) {
  auto vc = std::make_shared<VirtualClock>(local(2026, 12, 16, 8, 0));
  set_clock(vc);
  {
    Sleeper s([] { return sleep_until_daily(9, 10); });
    ASSERT_TRUE(asleep(1));
    // From 08:00 to 09:10 are 70 minutes, so 69 must not wake the sleeper and the last 60 seconds
    // must.
    vc->advance(minutes(69));
    settle();
    EXPECT_FALSE(s.done);
    vc->advance(seconds(60));
    EXPECT_TRUE(eventually([&] { return s.done.load(); }));
    EXPECT_TRUE(s.result);
  }
  {
    // A replaced clock: the sleeper waits for the same instant on the new one.
    const auto deadline = vc->now() + seconds(100);
    Sleeper s([deadline] { return sleep_until(deadline); });
    // The new clock starts 99 seconds ahead of the old one, which leaves one second to the
    // deadline.
    auto next = std::make_shared<VirtualClock>(vc->now() + seconds(99));
    set_clock(next);
    settle();
    EXPECT_FALSE(s.done);
    next->advance(seconds(1));
    EXPECT_TRUE(eventually([&] { return s.done.load(); }));
    // The blocks below advance vc, so it must point to the clock now installed.
    vc = next;
  }
  {
    StopToken stop;
    // The lambda holds a copy of the token, and a stop requested on the original still reaches it.
    // A stopped sleep returns false, one that ran its full time returns true.
    Sleeper s([stop] { return sleep_for(hours(1000), stop); });
    stop.request_stop();
    EXPECT_TRUE(eventually([&] { return s.done.load(); }));
    EXPECT_FALSE(s.result);
  }
  {
    // An interval: the first tick at once, the next a period later.
    std::atomic<int> ticks{0};
    StopToken stop;
    Sleeper s([&ticks, stop] {
      Interval iv(hours(24 * 7));
      while (iv.tick(stop)) ++ticks;
      return true;
    });
    EXPECT_TRUE(eventually([&] { return ticks.load() == 1; }));
    ASSERT_TRUE(asleep(1));
    vc->advance(hours(24 * 7) - seconds(1));
    settle();
    EXPECT_EQ(ticks.load(), 1);
    vc->advance(seconds(1));
    EXPECT_TRUE(eventually([&] { return ticks.load() == 2; }));
    // The stop makes tick return false, which ends the loop and lets the destructor join the
    // thread.
    stop.request_stop();
  }
  // The clock is shared by the whole program, so the virtual one is taken out before other tests
  // run.
  set_clock(nullptr);
}

// Log lines of the supervisor, as they come.
struct SupervisorLog {
  // Guards the lines, which the observer adds on the supervisor's thread while the test reads them
  // on its own.
  std::mutex mu;
  std::vector<std::pair<std::string, std::string>> lines;  // message (start), restart_count
  int id;
  SupervisorLog() {
    id = log::add_observer([this](log::Level, std::string_view target, std::string_view msg, const log::Fields& f) {
      if (target != "rovendra_desktop_lib::background") return;
      std::string count;
      for (const auto& [k, v] : f)
        if (k == "restart_count") count = v;
      std::lock_guard lk(mu);
      // Keeps the text before the dash, with its trailing blank. A message without a dash is kept
      // whole, because find then returns npos.
      lines.emplace_back(std::string(msg.substr(0, msg.find("—"))), count);
    });
  }
  // The observer captured this object, so it must be removed before the object goes.
  ~SupervisorLog() { log::remove_observer(id); }
  std::vector<std::pair<std::string, std::string>> snapshot() {
    std::lock_guard lk(mu);
    return lines;
  }
};

TEST(Supervisor, RestartsEverySixtySecondsCountingPanicsOnlyAndEndsOnStop) {
  TestApp t(false);
  SupervisorLog logs;
  std::atomic<int> runs{0};
  // Panics, returns, panics, panics, then waits for the stop.
  hooks::BackgroundTask task{.name = "flappy", .run = [&](App& app) {
                               const int n = ++runs;
                               if (n == 2) return;
                               if (n <= 4) throw std::logic_error("run " + std::to_string(n));
                               background::wait_for(app, hours(1000));
                             }};
  // Starts at a value the run cannot reach, so a result that was never stored would be noticed.
  std::atomic<std::uint32_t> final_count{99};
  std::thread sup([&] { final_count = background::supervise_task(t.app(), task); });

  EXPECT_TRUE(eventually([&] { return runs.load() == 1; }));
  // A panic and a normal return are both followed by the same pause: nothing after 59 seconds, the
  // next run at 60.
  for (int expected = 2; expected <= 5; ++expected) {
    ASSERT_TRUE(asleep(1)) << "the supervisor waits out its pause";
    t.advance(seconds(59));
    settle();
    EXPECT_EQ(runs.load(), expected - 1) << "no run before the 60 s are over";
    t.advance(seconds(1));
    EXPECT_TRUE(eventually([&] { return runs.load() == expected; }));
  }
  // The fifth run is waiting for 1000 hours; the exit request ends that wait and the supervisor
  // with it, so the join can return.
  t.app().request_exit(0);
  sup.join();
  // Runs 1, 3 and 4 panicked. Run 2 returned normally and adds nothing, which is also why its log
  // line has no count.
  EXPECT_EQ(final_count.load(), 3u);

  const auto lines = logs.snapshot();
  ASSERT_EQ(lines.size(), 5u);
  const std::pair<std::string, std::string> expected[] = {
      {"Background task PANICKED ", "1"},
      {"Background task exited normally ", ""},
      {"Background task PANICKED ", "2"},
      {"Background task PANICKED ", "3"},
      {"Background task supervisor: task cancelled, exiting", ""},
  };
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i], expected[i]) << i;
}

TEST(Supervisor, ReadyMadeRunsTimeTheirPass) {
  TestApp t(false);
  // Set before the tasks start, because their first deadlines are worked out from this time.
  t.clock().set(local(2026, 12, 16, 10, 0));
  std::atomic<int> daily{0}, every{0}, paused{0};
  hooks::BackgroundTask d{.name = "d", .run = background::daily("d", 4, 0, [&](App&) -> std::int64_t { return ++daily; })};
  // The pass throws after counting, so a second tick can come only if the failure did not end the
  // run.
  hooks::BackgroundTask e{.name = "e", .run = background::every("e", hours(24 * 7), [&](App&) -> std::int64_t {
                            ++every;
                            throw std::runtime_error("a failed pass does not end the run");
                          })};
  hooks::BackgroundTask p{.name = "p", .run = background::paused("p", seconds(900), [&](App&) -> std::int64_t { return ++paused; })};
  std::thread a([&] { background::supervise_task(t.app(), d); });
  std::thread b([&] { background::supervise_task(t.app(), e); });
  std::thread c([&] { background::supervise_task(t.app(), p); });

  EXPECT_TRUE(eventually([&] { return every.load() == 1; })) << "the interval's first tick is immediate";
  // All three must be waiting before the clock moves, or a late one would count its pause from the
  // new time.
  ASSERT_TRUE(asleep(3));
  t.advance(seconds(899));
  settle();
  // The paused task waits its 900 seconds before the first pass, unlike the interval, which runs
  // at once.
  EXPECT_EQ(paused.load(), 0);
  t.advance(seconds(1));
  EXPECT_TRUE(eventually([&] { return paused.load() == 1; }));
  ASSERT_TRUE(asleep(3));
  // 10:15 now; 04:00 tomorrow is 17 h 45 min away.
  t.advance(hours(17) + minutes(45) - seconds(1));
  settle();
  EXPECT_EQ(daily.load(), 0);
  t.advance(seconds(1));
  EXPECT_TRUE(eventually([&] { return daily.load() == 1; }));
  // Only 18 hours have gone by on the clock, far less than the week of the interval.
  EXPECT_EQ(every.load(), 1);
  ASSERT_TRUE(asleep(3));
  // From 04:00 on the 17th this leads to 04:00 on the 24th, past the interval's next tick at 10:00
  // on the 23rd.
  t.advance(hours(24 * 7));
  EXPECT_TRUE(eventually([&] { return every.load() == 2; }));
  t.app().request_exit(0);
  a.join();
  b.join();
  c.join();
}

}  // namespace
}  // namespace tavorin
