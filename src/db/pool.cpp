#include "db/pool.h"

namespace tavorin::db {

using steady = std::chrono::steady_clock;

PooledConnection::PooledConnection(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> c,
                                   steady::time_point born)
    : pool_(std::move(pool)), conn_(std::move(c)), born_(born) {}

PooledConnection::~PooledConnection() {
  if (!conn_ || !pool_) return;
  if (conn_->in_transaction()) {
    try {
      conn_->exec("ROLLBACK");
    } catch (...) {
      conn_.reset();  // a connection we cannot bring back to a clean state is closed
    }
  }
  pool_->give_back(std::move(conn_), born_);
}

std::shared_ptr<Pool> Pool::open(PoolOptions opts) {
  std::shared_ptr<Pool> p(new Pool(std::move(opts)));
  auto c = std::make_unique<Connection>(Connection::open(p->opts_.path, p->opts_.busy_timeout_ms));
  {
    std::lock_guard lk(p->mu_);
    p->open_ = 1;
  }
  p->give_back(std::move(c), steady::now());
  return p;
}

PooledConnection Pool::acquire() {
  std::unique_lock lk(mu_);
  const auto deadline = steady::now() + opts_.acquire_timeout;
  for (;;) {
    if (closed_) throw Error("pool closed");
    const auto now = steady::now();
    while (!idle_.empty()) {
      Idle it = std::move(idle_.front());
      idle_.pop_front();
      if (now - it.since > opts_.idle_timeout || now - it.born > opts_.max_lifetime) {
        --open_;
        lk.unlock();
        it.conn->optimize();
        it.conn.reset();
        lk.lock();
        continue;
      }
      lk.unlock();
      if (it.conn->ping()) return PooledConnection(shared_from_this(), std::move(it.conn), it.born);
      lk.lock();
      --open_;
    }
    if (open_ < opts_.max_connections) {
      ++open_;
      lk.unlock();
      try {
        auto c = std::make_unique<Connection>(Connection::open(opts_.path, opts_.busy_timeout_ms));
        return PooledConnection(shared_from_this(), std::move(c), steady::now());
      } catch (...) {
        lk.lock();
        --open_;
        cv_.notify_one();
        throw;
      }
    }
    if (cv_.wait_until(lk, deadline) == std::cv_status::timeout && idle_.empty() &&
        open_ >= opts_.max_connections)
      throw Error("pool timed out while waiting for an open connection");
  }
}

void Pool::give_back(std::unique_ptr<Connection> c, steady::time_point born) {
  std::unique_lock lk(mu_);
  if (!c || closed_) {
    --open_;
    if (c) {
      lk.unlock();
      c->optimize();
      c.reset();
      lk.lock();
    }
  } else {
    idle_.push_back({std::move(c), born, steady::now()});
  }
  cv_.notify_one();
}

Pool::~Pool() {
  for (auto& it : idle_) it.conn->optimize();
}

void Pool::close() {
  std::deque<Idle> closing;
  {
    std::lock_guard lk(mu_);
    closed_ = true;
    open_ -= static_cast<int>(idle_.size());
    closing.swap(idle_);
    cv_.notify_all();
  }
  // Each connection leaves the statistics its queries asked for.
  for (auto& it : closing) it.conn->optimize();
}

int Pool::open_count() const {
  std::lock_guard lk(mu_);
  return open_;
}

void Pool::attach_machine_settings(std::shared_ptr<MachineSettings> m) {
  std::lock_guard lk(mu_);
  machine_ = std::move(m);
}

std::shared_ptr<MachineSettings> Pool::machine_settings() const {
  std::lock_guard lk(mu_);
  return machine_;
}

}  // namespace tavorin::db
