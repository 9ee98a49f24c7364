#include "support/clock.h"

#include <atomic>
#include <condition_variable>
#include <thread>
#include <vector>

namespace tavorin {

Clock::time_point SystemClock::now() const { return std::chrono::system_clock::now(); }
void SystemClock::sleep_for(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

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
}
void VirtualClock::set(time_point t) {
  {
    std::lock_guard lk(mu_);
    now_ = t;
  }
  cv_.notify_all();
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
void set_clock(std::shared_ptr<Clock> c) {
  std::lock_guard lk(slot_mu());
  // A thread may still hold a reference from clock(): the replaced clock is kept
  // alive for the rest of the process (replacements happen only in tests).
  static std::vector<std::shared_ptr<Clock>> retired;
  retired.push_back(slot());
  slot() = c ? std::move(c) : std::make_shared<SystemClock>();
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

}  // namespace tavorin
