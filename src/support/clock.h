#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <condition_variable>
#include <mutex>

namespace tavorin {

// All time in the program goes through one injectable clock, so tests can move
// time forward without waiting for it.
class Clock {
 public:
  using time_point = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;
  virtual time_point now() const = 0;
  virtual void sleep_for(std::chrono::milliseconds d) = 0;
};

class SystemClock final : public Clock {
 public:
  time_point now() const override;
  void sleep_for(std::chrono::milliseconds d) override;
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

}  // namespace tavorin
