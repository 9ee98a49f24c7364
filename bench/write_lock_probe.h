#pragma once
// What a long writer does to the other writers of the books, measured while it
// runs: a probe that takes the write lock again and again on a connection of
// its own (BEGIN IMMEDIATE, then straight back) prints the longest time it
// waited for it, which is the longest write transaction of anyone else; and
// another client that saves a partner every 250 ms through the commands, as a
// second window would, prints its longest save and how many saves were refused.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_books.h"
#include "commands/registry.h"
#include "state/app.h"

namespace tavorin::bench {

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

class PartnerSaver {
 public:
  PartnerSaver(App& app, std::string company, std::string partner)
      : app_(app), company_(std::move(company)), partner_(std::move(partner)) {
    thread_ = std::thread([this] {
      for (int i = 0; !stop_; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = cmd::invoke(app_, "update_contact",
                             {{"id", partner_},
                              {"companyId", company_},
                              {"input", {{"legalName", "Client salvat " + std::to_string(i)}}}});
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > longest_) longest_ = ms;
        ++saves_;
        if (!r.ok) {
          ++refused_;
          std::lock_guard lk(mu_);
          if (first_refusal_.empty()) first_refusal_ = compact(r.value);
        }
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(250));
      }
    });
  }
  ~PartnerSaver() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int saves() const { return saves_; }
  int refused() const { return refused_; }
  double longest_ms() const { return longest_; }
  std::string first_refusal() {
    std::lock_guard lk(mu_);
    return first_refusal_;
  }

 private:
  App& app_;
  std::string company_, partner_;
  std::atomic<bool> stop_{false};
  std::atomic<int> saves_{0}, refused_{0};
  std::atomic<double> longest_{0};
  std::mutex mu_;
  std::string first_refusal_;
  std::thread thread_;
};

// Runs `writer` with the probe and the saver beside it and prints one line:
// what ran, its time, the longest write-lock hold and the partner saves.
template <class F>
void print_beside_writers(benchmark::State& st, App& app, const std::string& company, const std::string& partner,
                          const char* what, F&& writer) {
  WriteLockProbe probe(app.state()->pool->path());
  PartnerSaver saver(app, company, partner);
  const auto t0 = std::chrono::steady_clock::now();
  writer();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  saver.stop();
  probe.stop();
  st.counters["run_s"] = s;
  st.counters["write_lock_max_ms"] = probe.longest_ms();
  st.counters["save_max_ms"] = saver.longest_ms();
  st.counters["saves_refused"] = saver.refused();
  std::printf("%s: %.2f s; longest write-lock hold %.0f ms; partner saves %d, refused %d, longest save %.0f ms%s%s\n",
              what, s, probe.longest_ms(), saver.saves(), saver.refused(), saver.longest_ms(),
              saver.refused() ? "; first refusal " : "", saver.first_refusal().c_str());
}

}  // namespace tavorin::bench
