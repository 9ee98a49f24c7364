#pragma once
// Another connection that takes the write lock of the books again and again
// (BEGIN IMMEDIATE, then straight back), asking every millisecond: the longest
// it waited is the longest anyone else held the lock. For the tests and the
// benches that show what a long writer does to the other writers.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace tavorin::fixture {

class WriteLockProbe {
 public:
  explicit WriteLockProbe(const std::string& db_path) {
    sqlite3_open_v2(db_path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    // Asks again every millisecond: SQLite's own busy timeout sleeps up to
    // 100 ms between tries, and the wait it printed ran up to that much past
    // the moment the lock was let go.
    sqlite3_busy_handler(
        db_,
        [](void*, int tries) {
          if (tries >= 600000) return 0;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return 1;
        },
        nullptr);
    thread_ = std::thread([this] {
      while (!stop_) {
        const auto t0 = std::chrono::steady_clock::now();
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
          sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > longest_) longest_ = ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~WriteLockProbe() {
    stop();
    sqlite3_close(db_);
  }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // The longest the probe waited for the write lock: the longest another held it.
  double longest_ms() const { return longest_; }

 private:
  sqlite3* db_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<double> longest_{0};
  std::thread thread_;
};

}  // namespace tavorin::fixture
