#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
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
  PooledConnection acquire();
  const std::string& path() const { return opts_.path; }
  // No connection is handed out any more; the idle ones close, each after
  // PRAGMA optimize (as does one given back or expired later).
  void close();
  int open_count() const;

  // The settings of this machine, kept beside the database rather than in it
  // (db/machine_settings.h): the settings store answers their keys from there.
  // None for a pool opened on another file (a backup's scratch copy).
  void attach_machine_settings(std::shared_ptr<MachineSettings> m);
  std::shared_ptr<MachineSettings> machine_settings() const;

 private:
  explicit Pool(PoolOptions o) : opts_(std::move(o)) {}
  friend class PooledConnection;
  void give_back(std::unique_ptr<Connection> c, std::chrono::steady_clock::time_point born);

  struct Idle {
    std::unique_ptr<Connection> conn;
    std::chrono::steady_clock::time_point born;
    std::chrono::steady_clock::time_point since;
  };
  PoolOptions opts_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Idle> idle_;
  int open_ = 0;
  bool closed_ = false;
  std::shared_ptr<MachineSettings> machine_;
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
  auto c = pool.acquire();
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
