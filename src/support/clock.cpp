#include "support/clock.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <thread>
#include <vector>

namespace tavorin {

namespace {
// Every sleeper of sleep_until() waits here; anything that may end a wait (a
// virtual clock moving, the clock being replaced, a stop) bumps the
// generation so each sleeper looks again.
struct Sleepers {
  std::mutex mu;
  std::condition_variable cv;
  std::uint64_t generation = 0;
  std::size_t waiting = 0;
};
Sleepers& sleepers() {
  static Sleepers s;
  return s;
}
void wake_sleepers() {
  auto& s = sleepers();
  {
    std::lock_guard lk(s.mu);
    ++s.generation;
  }
  s.cv.notify_all();
}
}  // namespace

Clock::time_point SystemClock::now() const { return std::chrono::system_clock::now(); }
void SystemClock::sleep_for(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

Clock::time_point ShiftedClock::now() const {
  return std::chrono::time_point_cast<Clock::time_point::duration>(std::chrono::system_clock::now() + offset_);
}
void ShiftedClock::sleep_for(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

VirtualClock::VirtualClock(time_point start) : now_(start) {}
Clock::time_point VirtualClock::now() const {
  std::lock_guard lk(mu_);
  return now_;
}
void VirtualClock::sleep_for(std::chrono::milliseconds d) {
  std::unique_lock lk(mu_);
  const auto until = now_ + d;
  cv_.wait(lk, [&] { return now_ >= until; });
}
void VirtualClock::advance(std::chrono::milliseconds d) {
  {
    std::lock_guard lk(mu_);
    now_ += d;
  }
  cv_.notify_all();
  wake_sleepers();
}
void VirtualClock::set(time_point t) {
  {
    std::lock_guard lk(mu_);
    now_ = t;
  }
  cv_.notify_all();
  wake_sleepers();
}

namespace {
std::shared_ptr<Clock>& slot() {
  static std::shared_ptr<Clock> c = std::make_shared<SystemClock>();
  return c;
}
std::mutex& slot_mu() {
  static std::mutex m;
  return m;
}
}  // namespace

Clock& clock() {
  std::lock_guard lk(slot_mu());
  return *slot();
}
namespace {
std::shared_ptr<Clock> current_clock() {
  std::lock_guard lk(slot_mu());
  return slot();
}
}  // namespace
void set_clock(std::shared_ptr<Clock> c) {
  {
    std::lock_guard lk(slot_mu());
    // A thread may still hold a reference from clock(): the replaced clock is kept
    // alive for the rest of the process (replacements happen only in tests).
    static std::vector<std::shared_ptr<Clock>> retired;
    retired.push_back(slot());
    slot() = c ? std::move(c) : std::make_shared<SystemClock>();
  }
  // Sleepers of the old clock go on waiting for the same instant on the new one.
  wake_sleepers();
}

std::int64_t to_unix(Clock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  if (ms < 0) return 0;
  return ms / 1000;
}
std::int64_t now_unix() { return to_unix(clock().now()); }
std::int64_t now_unix_millis() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock().now().time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

// --- Local time -------------------------------------------------------------

namespace {

using namespace std::chrono;

// Seconds of the Unix epoch, rounded toward the past.
std::int64_t floor_seconds(Clock::time_point t) {
  return duration_cast<seconds>(floor<seconds>(t).time_since_epoch()).count();
}

bool same_wall_time(const LocalDateTime& l, int y, int mo, int d, int h, int mi, int s) {
  return l.year == y && l.month == mo && l.day == d && l.hour == h && l.minute == mi && l.second == s;
}

}  // namespace

int romania_utc_offset(std::int64_t unix_seconds) {
  // Romania keeps Eastern European Time, UTC+2, and summer time, UTC+3, from
  // the last Sunday of March to the last Sunday of October, both changes at
  // 01:00 UTC, as the whole European Union does. Computed here rather than
  // read from the machine's zone: the dates the law counts are Romania's
  // whatever zone the computer is set to.
  const sys_days day_utc{days{unix_seconds >= 0 ? unix_seconds / 86400 : (unix_seconds - 86399) / 86400}};
  const std::chrono::year y = year_month_day{day_utc}.year();
  const auto change_at = [&](std::chrono::month m) {
    const sys_days last_sunday{year_month_weekday_last{y, m, weekday_last{Sunday}}};
    return duration_cast<seconds>(last_sunday.time_since_epoch()).count() + 3600;
  };
  const bool summer = unix_seconds >= change_at(March) && unix_seconds < change_at(October);
  return summer ? 3 * 3600 : 2 * 3600;
}

LocalDateTime to_local(Clock::time_point t) {
  const std::int64_t secs = floor_seconds(t);
  const int offset = romania_utc_offset(secs);
  const std::int64_t wall = secs + offset;
  const std::int64_t day_index = wall >= 0 ? wall / 86400 : (wall - 86399) / 86400;
  const std::int64_t in_day = wall - day_index * 86400;
  const year_month_day ymd{sys_days{days{day_index}}};
  LocalDateTime l;
  l.year = static_cast<int>(ymd.year());
  l.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  l.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  l.hour = static_cast<int>(in_day / 3600);
  l.minute = static_cast<int>(in_day % 3600 / 60);
  l.second = static_cast<int>(in_day % 60);
  l.subsecond = duration_cast<nanoseconds>(t - Clock::time_point(seconds(secs)));
  l.utc_offset_seconds = offset;
  return l;
}

LocalDateTime local_now() { return to_local(clock().now()); }

std::vector<Clock::time_point> local_instants(int year, int month, int day, int hour, int minute, int second) {
  // The wall time read as if it were UTC, then shifted by each offset the zone
  // uses around that day; an offset that maps back onto the same wall time is
  // a real occurrence.
  const sys_days date = year_month_day{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                       std::chrono::day(static_cast<unsigned>(day))};
  const std::int64_t as_utc =
      duration_cast<seconds>(date.time_since_epoch()).count() + hour * 3600LL + minute * 60LL + second;
  std::vector<int> offsets;
  for (std::int64_t probe : {as_utc - 86400, as_utc - 3 * 3600, as_utc, as_utc + 3 * 3600, as_utc + 86400}) {
    const int off = to_local(Clock::time_point(seconds(probe))).utc_offset_seconds;
    if (std::find(offsets.begin(), offsets.end(), off) == offsets.end()) offsets.push_back(off);
  }
  std::vector<Clock::time_point> out;
  for (int off : offsets) {
    const Clock::time_point cand{seconds(as_utc - off)};
    if (same_wall_time(to_local(cand), year, month, day, hour, minute, second) &&
        std::find(out.begin(), out.end(), cand) == out.end())
      out.push_back(cand);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// --- Waits on the program clock -----------------------------------------------

StopToken::StopToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

void StopToken::request_stop() const {
  flag_->store(true);
  wake_sleepers();
}

bool StopToken::stop_requested() const { return flag_->load(); }

std::size_t waiting_sleepers() {
  auto& s = sleepers();
  std::lock_guard lk(s.mu);
  return s.waiting;
}

bool sleep_until(Clock::time_point t, const StopToken& stop) {
  auto& s = sleepers();
  std::unique_lock lk(s.mu);
  ++s.waiting;
  struct Leave {
    Sleepers& s;
    ~Leave() { --s.waiting; }
  } leave{s};
  for (;;) {
    if (stop.stop_requested()) return false;
    const auto c = current_clock();
    const auto now = c->now();
    if (now >= t) return true;
    const auto gen = s.generation;
    if (c->advances_by_itself()) {
      // Real time: wait out the rest (in steps of at most an hour, so a change
      // of the system time is noticed within that).
      const auto rest = std::min<nanoseconds>(duration_cast<nanoseconds>(t - now), hours(1));
      s.cv.wait_for(lk, rest, [&] { return s.generation != gen; });
    } else {
      s.cv.wait(lk, [&] { return s.generation != gen; });
    }
  }
}

bool sleep_for(std::chrono::nanoseconds d, const StopToken& stop) {
  return sleep_until(clock().now() + duration_cast<Clock::time_point::duration>(d), stop);
}

std::chrono::nanoseconds daily_wait(Clock::time_point now, unsigned hour, unsigned minute) {
  if (hour > 23 || minute > 59) {
    hour = 4;
    minute = 0;
  }
  const LocalDateTime today = to_local(now);
  const auto found = local_instants(today.year, today.month, today.day, static_cast<int>(hour),
                                    static_cast<int>(minute), 0);
  Clock::time_point target = found.empty() ? now : found.front();
  if (target <= now) target += hours(24);
  const auto wait = duration_cast<nanoseconds>(target - now);
  return wait < nanoseconds(0) ? duration_cast<nanoseconds>(seconds(3600)) : wait;
}

bool sleep_until_daily(unsigned hour, unsigned minute, const StopToken& stop) {
  const auto now = clock().now();
  return sleep_until(now + duration_cast<Clock::time_point::duration>(daily_wait(now, hour, minute)), stop);
}

Interval::Interval(std::chrono::nanoseconds period) : period_(period) {}

bool Interval::tick(const StopToken& stop) {
  if (first_) {
    first_ = false;
    next_ = clock().now() + duration_cast<Clock::time_point::duration>(period_);
    return !stop.stop_requested();
  }
  if (!sleep_until(next_, stop)) return false;
  const auto now = clock().now();
  next_ = std::max(next_, now) + duration_cast<Clock::time_point::duration>(period_);
  return true;
}

}  // namespace tavorin
