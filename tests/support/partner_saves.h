#pragma once
// Another client of the books: saves one partner every 250 ms through the
// commands, on a thread of its own, as a second window would through the
// bridge, timing each save whole and keeping the refusals. For the tests that
// show a long writer never holds the other writers up.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"

namespace tavorin::fixture {

class PartnerSaves {
 public:
  PartnerSaves(books::Books& b, std::string partner) : b_(b), partner_(std::move(partner)) {
    thread_ = std::thread([this] { loop(); });
  }
  ~PartnerSaves() { stop(); }
  PartnerSaves(const PartnerSaves&) = delete;
  PartnerSaves& operator=(const PartnerSaves&) = delete;

  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int saves() const { return saves_; }
  // The longest save so far, the one still waiting included.
  double longest_ms() const {
    const auto started = started_ns_.load();
    double ms = longest_ms_;
    if (started != 0) ms = std::max(ms, static_cast<double>(now_ns() - started) / 1e6);
    return ms;
  }
  std::vector<std::string> refused() {
    std::lock_guard lk(mu_);
    return refused_;
  }

 private:
  static std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void loop() {
    for (int i = 0; !stop_; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      started_ns_ = now_ns();
      auto r = b_.t.call("update_contact", {{"id", partner_},
                                            {"companyId", b_.co},
                                            {"input", {{"legalName", "Client " + std::to_string(i) + " SRL"}}}});
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (ms > longest_ms_) longest_ms_ = ms;
      started_ns_ = 0;
      ++saves_;
      if (!r.ok) {
        std::lock_guard lk(mu_);
        refused_.push_back(compact(r.value));
      }
      std::this_thread::sleep_until(t0 + std::chrono::milliseconds(250));
    }
  }
  books::Books& b_;
  std::string partner_;
  std::atomic<bool> stop_{false};
  std::atomic<int> saves_{0};
  std::atomic<double> longest_ms_{0};
  std::atomic<std::int64_t> started_ns_{0};  // the save under way, 0 between saves
  std::mutex mu_;
  std::vector<std::string> refused_;
  std::thread thread_;
};

}  // namespace tavorin::fixture
