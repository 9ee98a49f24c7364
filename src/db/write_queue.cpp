/*
 * Lines up the writers of one database file so that each waits for those before it. of_file hands
 * out one shared queue per path, WriteTurn enters it and leaves it on release, and the waiter at
 * the front of line_ holds the turn. mu_ guards the line and the refusal text, while a per-thread
 * list of held queues lets a thread that already has the turn open a second write without waiting
 * for itself.
 */
#include "db/write_queue.h"

#include <algorithm>
#include <map>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::db {

namespace {

// The queues this thread holds the turn of (a thread rarely holds more than one).
thread_local std::vector<const WriteQueue*> held_by_thread;

}  // namespace

std::shared_ptr<WriteQueue> WriteQueue::of_file(const std::string& path) {
  static std::mutex mu;
  // The map keeps weak pointers only, so a queue lives as long as someone outside holds it.
  static std::map<std::string, std::weak_ptr<WriteQueue>> queues;
  std::lock_guard lk(mu);
  auto& slot = queues[path];
  if (auto q = slot.lock()) return q;
  // Forgotten ones (every connection of a closed file gone) are swept as new
  // files come, so a process that opens many scratch copies keeps no list of them.
  for (auto it = queues.begin(); it != queues.end();)
    it = (it->second.expired() && it->first != path) ? queues.erase(it) : std::next(it);
  auto q = std::make_shared<WriteQueue>();
  slot = q;
  return q;
}

bool WriteQueue::enter(std::chrono::milliseconds wait) {
  Waiter me;
  std::unique_lock lk(mu_);
  if (!refused_.empty()) throw WritesRefused(refused_);
  // Only the address of `me` enters the line. Once this returns true it stays there as a mere
  // marker: leave pops it unread and wakes the next one, which is still waiting here.
  line_.push_back(&me);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (line_.front() != &me) {
    if (me.cv.wait_until(lk, deadline) == std::cv_status::timeout && line_.front() != &me) {
      line_.remove(&me);
      if (line_.empty()) emptied_.notify_all();
      return false;
    }
  }
  held_by_thread.push_back(this);
  return true;
}

void WriteQueue::leave() {
  std::lock_guard lk(mu_);
  if (line_.empty()) return;
  line_.pop_front();
  auto it = std::find(held_by_thread.begin(), held_by_thread.end(), this);
  if (it != held_by_thread.end()) held_by_thread.erase(it);
  if (!line_.empty()) line_.front()->cv.notify_one();
  else emptied_.notify_all();
}

bool WriteQueue::refuse_writers(std::string reason, std::chrono::milliseconds wait) {
  std::unique_lock lk(mu_);
  refused_ = reason.empty() ? std::string("writes refused") : std::move(reason);
  return emptied_.wait_for(lk, wait, [&] { return line_.empty(); });
}

void WriteQueue::serve_writers() {
  std::lock_guard lk(mu_);
  refused_.clear();
}

bool WriteQueue::held_here() const {
  return std::find(held_by_thread.begin(), held_by_thread.end(), this) != held_by_thread.end();
}

std::size_t WriteQueue::waiting() const {
  std::lock_guard lk(mu_);
  return line_.empty() ? 0 : line_.size() - 1;
}

WriteTurn::WriteTurn(std::shared_ptr<WriteQueue> q, std::chrono::milliseconds wait) {
  // q_ stays null here, so an inner WriteTurn gives nothing back when it ends and the outer one
  // keeps the turn.
  if (!q || q->held_here()) return;
  if (!q->enter(wait))
    throw Error("database is locked: the writers before this one did not finish within the busy timeout",
                SQLITE_BUSY);
  q_ = std::move(q);
}

WriteTurn& WriteTurn::operator=(WriteTurn&& o) noexcept {
  if (this != &o) {
    release();
    q_ = std::move(o.q_);
  }
  return *this;
}

void WriteTurn::release() {
  if (!q_) return;
  q_->leave();
  q_.reset();
}

}  // namespace tavorin::db
