#pragma once
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace tavorin::db {

// The writers of one database file in this process, in the order they asked
// for its write lock. SQLite's own busy wait is no queue: each waiter sleeps
// and tries again, longer and longer, and a writer that keeps losing the race
// to later ones (eight clients creating products at once) is refused after
// its whole timeout while thousands after it pass. Every write transaction of
// the program (Transaction, BEGIN IMMEDIATE) takes its turn here first, so
// SQLite's busy wait only ever covers another process's writer.
class WriteQueue {
 public:
  // The one queue of the file at `path` (as SQLite names it: absolute), made
  // the first time it is asked for and shared by every connection on it.
  static std::shared_ptr<WriteQueue> of_file(const std::string& path);

  // Waits until every writer that came before has left, at most `wait`.
  // Answers false when the turn did not come within it: the waiter is then out
  // of the queue as if it had never asked.
  bool enter(std::chrono::milliseconds wait);
  // Lets the next writer in. Only the writer whose turn it is calls it.
  void leave();

  // Whether this thread holds the turn of this queue now: a second write
  // transaction it opens on another connection of the same file must not wait
  // behind itself.
  bool held_here() const;

  // Writers waiting behind the one whose turn it is (for tests and benches).
  std::size_t waiting() const;

  // From now on every writer that asks is refused with `reason`; those already
  // in line go on. Answers whether the last of them left within `wait`.
  bool refuse_writers(std::string reason, std::chrono::milliseconds wait);
  // Writers are served again.
  void serve_writers();

 private:
  struct Waiter {
    std::condition_variable cv;
  };
  mutable std::mutex mu_;
  std::list<Waiter*> line_;  // the front's turn it is
  std::string refused_;      // why writers are refused now; empty: they are served
  std::condition_variable emptied_;
};

// A turn in a file's write queue, taken when it is made and given back when
// it leaves scope or is released.
class WriteTurn {
 public:
  WriteTurn() = default;
  // Takes the turn in `q` for up to `wait`; throws db::Error (SQLITE_BUSY)
  // when it did not come. Nothing is taken for a null queue or when this thread
  // holds the turn already.
  WriteTurn(std::shared_ptr<WriteQueue> q, std::chrono::milliseconds wait);
  ~WriteTurn() { release(); }
  WriteTurn(WriteTurn&& o) noexcept : q_(std::move(o.q_)) {}
  WriteTurn& operator=(WriteTurn&& o) noexcept;
  WriteTurn(const WriteTurn&) = delete;
  WriteTurn& operator=(const WriteTurn&) = delete;
  void release();
  bool held() const { return q_ != nullptr; }

 private:
  std::shared_ptr<WriteQueue> q_;
};

}  // namespace tavorin::db
