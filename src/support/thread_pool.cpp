/*
 * Workers share one queue under one mutex, each sleeping until a job or the stop flag wakes it.
 */
#include "support/thread_pool.h"

namespace tavorin {

ThreadPool::ThreadPool(unsigned n) {
  if (n == 0) n = 1;
  for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { loop(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lk(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

void ThreadPool::post(std::function<void()> job) {
  {
    std::lock_guard lk(mu_);
    jobs_.push_back(std::move(job));
  }
  cv_.notify_one();
}

void ThreadPool::loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lk(mu_);
      cv_.wait(lk, [&] { return stop_ || !jobs_.empty(); });
      // Reached with an empty queue only when stopping, so jobs still queued at destruction run
      // before the join returns.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs outside the lock, so a job can itself post another.
    job();
  }
}

}  // namespace tavorin
