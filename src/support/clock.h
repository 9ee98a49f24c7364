#pragma once
#include <chrono>
#include <cstdint>
#include <atomic>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tavorin {

// All time in the program goes through one injectable clock, so tests can move
// time forward without waiting for it.
class Clock {
 public:
  using time_point = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;
  virtual time_point now() const = 0;
  virtual void sleep_for(std::chrono::milliseconds d) = 0;
  // False for a clock that moves only when told (the virtual one): a sleeper
  // on it waits for a move instead of for real time.
  virtual bool advances_by_itself() const { return true; }
};

class SystemClock final : public Clock {
 public:
  time_point now() const override;
  void sleep_for(std::chrono::milliseconds d) override;
};

// The system's time moved by a fixed offset, going on in real time: the walks
// of the whole program run on a day of their own choosing, the same whatever
// the day they run on.
class ShiftedClock final : public Clock {
 public:
  explicit ShiftedClock(std::chrono::milliseconds offset) : offset_(offset) {}
  time_point now() const override;
  void sleep_for(std::chrono::milliseconds d) override;

 private:
  std::chrono::milliseconds offset_;
};

// A clock that stands still until told to move. Sleepers wake when the time
// they wait for has been reached by advance().
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(time_point start);
  time_point now() const override;
  void sleep_for(std::chrono::milliseconds d) override;
  void advance(std::chrono::milliseconds d);
  void set(time_point t);
  bool advances_by_itself() const override { return false; }

 private:
  mutable std::mutex mu_;
  std::condition_variable_any cv_;
  time_point now_;
};

// The process-wide clock. Defaults to the system clock.
Clock& clock();
void set_clock(std::shared_ptr<Clock> c);

// Whole seconds since the Unix epoch, rounded down; 0 for a clock before 1970.
std::int64_t now_unix();
std::int64_t to_unix(Clock::time_point t);
std::int64_t now_unix_millis();

// --- Local time -------------------------------------------------------------
// Romania's time (Europe/Bucharest, with its summer time), whatever zone the
// machine is set to: every date the law counts is Romania's.
struct LocalDateTime {
  int year = 1970, month = 1, day = 1;  // month 1-12
  int hour = 0, minute = 0, second = 0;
  std::chrono::nanoseconds subsecond{0};
  int utc_offset_seconds = 0;  // east of UTC is positive (+7200 in a Bucharest winter)
};
LocalDateTime to_local(Clock::time_point t);
// Romania's offset from UTC at that instant, in seconds (7200 or 10800).
int romania_utc_offset(std::int64_t unix_seconds);
LocalDateTime local_now();  // of the program clock
// The instants, earliest first, at which the local wall time
// year-month-day hour:minute:second occurs: none inside the hour skipped when
// the clocks go forward, two inside the hour repeated when they go back.
std::vector<Clock::time_point> local_instants(int year, int month, int day, int hour, int minute, int second = 0);

// --- Waits on the program clock -----------------------------------------------
// A shared stop flag: whoever holds a copy can end the waits made with it.
// A default-made token is never raised.
class StopToken {
 public:
  StopToken();
  void request_stop() const;  // wakes every sleeper of the process to look
  bool stop_requested() const;

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

// Sleeps until the program clock reaches `t`. Follows the clock when
// set_clock() replaces it (the deadline stays the same instant), wakes on
// VirtualClock::advance/set. Answers false, early, when `stop` is raised.
bool sleep_until(Clock::time_point t, const StopToken& stop = StopToken());
bool sleep_for(std::chrono::nanoseconds d, const StopToken& stop = StopToken());
// How many threads wait in sleep_until() now (tests move a virtual clock once
// the sleepers they expect are in place).
std::size_t waiting_sleepers();

// The daily timer: how long to wait at `now` for the next hour:minute local.
// An hour above 23 or a minute above 59 means 04:00. Today's target at :00
// seconds is resolved in the local zone: a repeated local time gives its
// earlier instant, a skipped one gives `now`. A target not later than now
// moves exactly 24 hours on (not resolved again, so across a change of the
// clocks the wake-up falls an hour off). A negative wait is 3,600 seconds.
std::chrono::nanoseconds daily_wait(Clock::time_point now, unsigned hour, unsigned minute);
// Sleeps that wait on the program clock; false when stopped first.
bool sleep_until_daily(unsigned hour, unsigned minute, const StopToken& stop = StopToken());

// A periodic tick whose first tick() answers at once; each later one waits
// until one period after the previous tick was due (a late tick does not
// bunch up: the next is due a period after it was taken).
class Interval {
 public:
  explicit Interval(std::chrono::nanoseconds period);
  // False when stopped first.
  bool tick(const StopToken& stop = StopToken());

 private:
  std::chrono::nanoseconds period_;
  bool first_ = true;
  Clock::time_point next_{};
};

}  // namespace tavorin
