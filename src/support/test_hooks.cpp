/*
 * Lets one thread stop another at a named point and later let it go. arm marks a name, pause_point
 * blocks callers that reach it, wait_reached tells when one is blocked, and release wakes them.
 * The points share one mutex and one condition variable, so each waiter rechecks its own condition
 * after a wake-up.
 */
#include "support/test_hooks.h"

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <map>
#include <mutex>

namespace tavorin::test_hooks {

namespace {

struct Point {
  bool armed = false;
  int waiting = 0;
  std::uint64_t generation = 0;  // raised at each release, so waiters of an old arming go on
};

struct State {
  std::mutex mu;
  std::condition_variable cv;
  std::map<std::string, Point, std::less<>> points;
};

// How many names are armed, changed only when a point's armed flag flips, so arming a name twice
// still takes one release to bring it back.
std::atomic<int> g_armed{0};

State& state() {
  static State s;
  return s;
}

}  // namespace

void pause_point(std::string_view name) {
  if (g_armed.load(std::memory_order_acquire) == 0) return;
  auto& s = state();
  std::unique_lock lk(s.mu);
  auto it = s.points.find(name);
  if (it == s.points.end() || !it->second.armed) return;
  // The reference outlives the wait: map nodes do not move when others are added, and no entry is
  // erased here.
  Point& p = it->second;
  const auto gen = p.generation;
  ++p.waiting;
  s.cv.notify_all();
  // Waiting on the generation rather than on armed lets this call go even if the name is armed
  // again before it wakes.
  s.cv.wait(lk, [&] { return p.generation != gen; });
  --p.waiting;
}

void arm(const std::string& name) {
  auto& s = state();
  std::lock_guard lk(s.mu);
  Point& p = s.points[name];
  if (!p.armed) {
    p.armed = true;
    g_armed.fetch_add(1, std::memory_order_release);
  }
}

bool wait_reached(const std::string& name, std::chrono::milliseconds timeout) {
  auto& s = state();
  std::unique_lock lk(s.mu);
  Point& p = s.points[name];
  return s.cv.wait_for(lk, timeout, [&] { return p.waiting > 0; });
}

int release(const std::string& name) {
  auto& s = state();
  std::lock_guard lk(s.mu);
  auto it = s.points.find(name);
  if (it == s.points.end()) return 0;
  Point& p = it->second;
  if (p.armed) {
    p.armed = false;
    g_armed.fetch_sub(1, std::memory_order_release);
  }
  ++p.generation;
  s.cv.notify_all();
  // The lock is still held, so the woken calls have not yet lowered the count.
  return p.waiting;
}

void release_all() {
  auto& s = state();
  std::lock_guard lk(s.mu);
  for (auto& [name, p] : s.points) {
    if (p.armed) {
      p.armed = false;
      g_armed.fetch_sub(1, std::memory_order_release);
    }
    ++p.generation;
  }
  s.cv.notify_all();
}

}  // namespace tavorin::test_hooks
