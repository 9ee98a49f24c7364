#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "db/sqlite.h"

namespace tavorin::db {

struct PoolOptions {
  std::string path;
  int max_connections = 5;
  std::chrono::milliseconds acquire_timeout{30000};
  std::chrono::milliseconds idle_timeout{10 * 60 * 1000};
  std::chrono::milliseconds max_lifetime{30 * 60 * 1000};
  int busy_timeout_ms = 5000;
};

class Pool;
class MachineSettings;

// The WAL's checkpoints of one database, off every request's path. A commit
// of the pool's connections never checkpoints itself: SQLite's automatic
// checkpoint would copy every page the WAL holds into the database file and
// sync it inside the call of whoever commits first once the WAL is long (a
// partner's save after a month's generation, or after a long read that kept
// the WAL from being copied: 1.5 s seen inside a save's commit). Such a
// commit only wakes this thread, which copies what no reader still needs
// (PASSIVE: it never waits for nor blocks a reader or a writer) and, once
// everything is copied, no reader is left and no commit came for a round,
// empties the WAL file (TRUNCATE, without waiting: a busy database is tried
// again a moment later). Meanwhile a writer starts the WAL over once it is all
// copied, and journal_size_limit cuts the file back then. Each page is still
// synced to the database file before the WAL forgets it.
class Checkpointer {
 public:
  // A commit that leaves this many frames in the WAL wakes the checkpointer:
  // SQLite's own threshold for its automatic checkpoint.
  static constexpr int kWakeFrames = 1000;
  // How soon a WAL that could not be emptied (a reader still on it) is tried again.
  static constexpr std::chrono::milliseconds kRetry{500};

  explicit Checkpointer(std::string path) : path_(std::move(path)) {}
  ~Checkpointer() { stop(); }
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // A connection's commits from now on wake this checkpointer instead of
  // checkpointing themselves.
  void take_over(Connection& c);
  // Ends the thread (a checkpoint under way finishes first) and closes its
  // connection; later commits wake nothing.
  void stop();

  struct Counts {
    int runs = 0;       // rounds
    int truncated = 0;  // of them, the WAL file emptied
  };
  Counts counts() const;

 private:
  static int on_commit(void* self, sqlite3*, const char*, int frames);
  void wake();
  void run();
  // One round: answers whether it may sleep until the next commit wakes it.
  bool checkpoint(Connection& c);

  std::string path_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool wanted_ = false, stopped_ = false;
  int last_frames_ = 0;  // the WAL's frames at the last round (its thread's alone)
  Counts counts_;
  std::thread thread_;
};

// A connection borrowed from the pool; goes back when it leaves scope. A
// connection left inside a transaction (an exception path) is rolled back first.
class PooledConnection {
 public:
  PooledConnection(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> c,
                   std::chrono::steady_clock::time_point born);
  ~PooledConnection();
  PooledConnection(PooledConnection&&) noexcept = default;
  Connection& operator*() { return *conn_; }
  Connection* operator->() { return conn_.get(); }

 private:
  std::shared_ptr<Pool> pool_;
  std::unique_ptr<Connection> conn_;
  std::chrono::steady_clock::time_point born_;
};

class Pool : public std::enable_shared_from_this<Pool> {
 public:
  // Opens one connection at once (creating the file), so an unusable path fails here.
  static std::shared_ptr<Pool> open(PoolOptions opts);
  // Closes what is still open the way close() does.
  ~Pool();
  // A connection, in the order the callers asked: one that arrives while
  // others wait queues behind them instead of taking the connection given back
  // to the first waiter.
  PooledConnection acquire();
  // A connection for a write: the turn in the file's write queue is taken
  // first, holding no connection while it waits, so the writers waiting their
  // turn never leave the readers and the writer whose turn it is without a
  // connection. The connection's next write transaction takes the turn over
  // and gives it back at its end; unused, it goes back with the connection.
  PooledConnection acquire_for_write();
  const std::string& path() const { return opts_.path; }
  // No connection is handed out any more; the idle ones close, each after
  // PRAGMA optimize (as does one given back or expired later).
  void close();
  int open_count() const;
  // The write queue of the pool's file (none in memory).
  const std::shared_ptr<WriteQueue>& write_queue() const { return writers_; }
  // Callers waiting for a connection (for tests and benches).
  std::size_t waiting() const;

  // The checkpointer of this pool's database (see Checkpointer).
  Checkpointer& checkpointer() { return *checkpointer_; }

  // The settings of this machine, kept beside the database rather than in it
  // (db/machine_settings.h): the settings store answers their keys from there.
  // None for a pool opened on another file (a backup's scratch copy).
  void attach_machine_settings(std::shared_ptr<MachineSettings> m);
  std::shared_ptr<MachineSettings> machine_settings() const;
  // The settings of this data folder's own places (its archive folder), kept
  // in a file of the data folder: another installation on the same machine
  // (--data-dir) has its own. None as above.
  void attach_folder_settings(std::shared_ptr<MachineSettings> m);
  std::shared_ptr<MachineSettings> folder_settings() const;

 private:
  explicit Pool(PoolOptions o) : opts_(std::move(o)), checkpointer_(std::make_unique<Checkpointer>(opts_.path)) {}
  std::unique_ptr<Connection> open_connection();
  PooledConnection acquire_in_turn(std::unique_lock<std::mutex>& lk);
  // A live idle connection, the expired and dead ones closed on the way; none
  // when no idle one is left. Called and left with `lk` held.
  std::optional<PooledConnection> take_idle(std::unique_lock<std::mutex>& lk);
  // A new connection, counted before it opens (the count goes back if it
  // fails). Called with `lk` held, left with it released.
  PooledConnection open_counted(std::unique_lock<std::mutex>& lk);
  friend class PooledConnection;
  void give_back(std::unique_ptr<Connection> c, std::chrono::steady_clock::time_point born);

  struct Idle {
    std::unique_ptr<Connection> conn;
    std::chrono::steady_clock::time_point born;
    std::chrono::steady_clock::time_point since;
  };
  PoolOptions opts_;
  // Before the connections: it outlives every one of them.
  std::unique_ptr<Checkpointer> checkpointer_;
  mutable std::mutex mu_;
  std::deque<Idle> idle_;
  // Those waiting for a connection, the first to be served at the front.
  struct Waiter {
    std::condition_variable cv;
  };
  std::list<Waiter*> waiting_;
  // Lets the first waiter try when a connection may be had.
  void wake_first();
  std::shared_ptr<WriteQueue> writers_;
  int open_ = 0;
  bool closed_ = false;
  std::shared_ptr<MachineSettings> machine_;
  std::shared_ptr<MachineSettings> folder_;
};

using PoolPtr = std::shared_ptr<Pool>;

// Runs `f(conn)` in a BEGIN IMMEDIATE transaction of its own on that
// connection and commits; answers what `f` answers. A throw rolls it back.
template <class F>
auto with_transaction(Connection& c, F&& f) {
  Transaction tx(c);
  if constexpr (std::is_void_v<decltype(f(c))>) {
    f(c);
    tx.commit();
  } else {
    auto r = f(c);
    tx.commit();
    return r;
  }
}

// The same on a connection of the pool. For the pool forms of the stores'
// writes, whose connection forms run on the caller's transaction.
template <class F>
auto with_transaction(Pool& pool, F&& f) {
  auto c = pool.acquire_for_write();
  return with_transaction(*c, std::forward<F>(f));
}

// Runs `f(conn)` on a pool connection in a read transaction of its own
// (BEGIN DEFERRED) and commits: every read of one answer sees the books at one
// moment. Answers what `f` answers.
template <class F>
auto with_read_transaction(Pool& pool, F&& f) {
  auto c = pool.acquire();
  Transaction tx(*c, Transaction::Mode::Deferred);
  auto r = f(*c);
  tx.commit();
  return r;
}

}  // namespace tavorin::db
