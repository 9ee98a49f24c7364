#include "db/pool.h"

#include <optional>

#include "support/test_hooks.h"

namespace tavorin::db {

using steady = std::chrono::steady_clock;

PooledConnection::PooledConnection(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> c,
                                   steady::time_point born)
    : pool_(std::move(pool)), conn_(std::move(c)), born_(born) {}

PooledConnection::~PooledConnection() {
  if (!conn_ || !pool_) return;
  // A write turn no transaction took over goes back after the connection, so
  // the next writer finds one when its turn comes.
  WriteTurn turn = conn_->take_turn();
  if (conn_->in_transaction()) {
    try {
      conn_->exec("ROLLBACK");
    } catch (...) {
      conn_.reset();  // a connection we cannot bring back to a clean state is closed
    }
  }
  pool_->give_back(std::move(conn_), born_);
}

std::unique_ptr<Connection> Pool::open_connection() {
  auto c = std::make_unique<Connection>(Connection::open(opts_.path, opts_.busy_timeout_ms));
  checkpointer_->take_over(*c);
  return c;
}

std::shared_ptr<Pool> Pool::open(PoolOptions opts) {
  std::shared_ptr<Pool> p(new Pool(std::move(opts)));
  auto c = p->open_connection();
  {
    std::lock_guard lk(p->mu_);
    p->open_ = 1;
    p->writers_ = c->write_queue();
  }
  p->give_back(std::move(c), steady::now());
  return p;
}

PooledConnection Pool::acquire() {
  std::unique_lock lk(mu_);
  if (writers_ && writers_->held_here()) return acquire_in_turn(lk);
  const auto deadline = steady::now() + opts_.acquire_timeout;
  // In line behind whoever waits already; the front tries whenever a
  // connection may be had, and lets the next one try after it took one.
  Waiter me;
  waiting_.push_back(&me);
  struct Leave {
    Pool& p;
    Waiter& me;
    ~Leave() {
      p.waiting_.remove(&me);
      p.wake_first();
    }
  };
  for (;;) {
    if (closed_) {
      Leave l{*this, me};
      throw Error("pool closed");
    }
    if (waiting_.front() == &me) {
      if (auto c = take_idle(lk)) {
        { Leave l{*this, me}; }
        return std::move(*c);
      }
      if (open_ < opts_.max_connections) {
        { Leave l{*this, me}; }
        return open_counted(lk);
      }
    }
    if (me.cv.wait_until(lk, deadline) == std::cv_status::timeout &&
        (waiting_.front() != &me || (idle_.empty() && open_ >= opts_.max_connections))) {
      Leave l{*this, me};
      throw Error("pool timed out while waiting for an open connection");
    }
  }
}

// The writer whose turn it is never queues for a connection: the writers
// behind it may hold every connection of the pool while they wait for their
// turn (a transaction begun on a connection taken for reading), so waiting
// here would keep all of them until their turns timed out. It takes an idle
// connection ahead of the line, or opens one beyond the pool's size, which
// closes when it comes back.
PooledConnection Pool::acquire_in_turn(std::unique_lock<std::mutex>& lk) {
  if (closed_) throw Error("pool closed");
  if (auto c = take_idle(lk)) return std::move(*c);
  return open_counted(lk);
}

std::optional<PooledConnection> Pool::take_idle(std::unique_lock<std::mutex>& lk) {
  const auto now = steady::now();
  while (!idle_.empty()) {
    Idle it = std::move(idle_.front());
    idle_.pop_front();
    const bool fresh = now - it.since <= opts_.idle_timeout && now - it.born <= opts_.max_lifetime;
    lk.unlock();
    if (fresh && it.conn->ping()) {
      lk.lock();
      return PooledConnection(shared_from_this(), std::move(it.conn), it.born);
    }
    if (!fresh) it.conn->optimize();
    it.conn.reset();
    lk.lock();
    --open_;
  }
  return std::nullopt;
}

PooledConnection Pool::open_counted(std::unique_lock<std::mutex>& lk) {
  ++open_;
  lk.unlock();
  try {
    auto c = open_connection();
    return PooledConnection(shared_from_this(), std::move(c), steady::now());
  } catch (...) {
    lk.lock();
    --open_;
    wake_first();
    throw;
  }
}

PooledConnection Pool::acquire_for_write() {
  WriteTurn turn(writers_, std::chrono::milliseconds(opts_.busy_timeout_ms));
  auto c = acquire();
  if (turn.held()) c->hold_turn(std::move(turn));
  return c;
}

void Pool::wake_first() {
  if (!waiting_.empty()) waiting_.front()->cv.notify_one();
}

void Pool::give_back(std::unique_ptr<Connection> c, steady::time_point born) {
  std::unique_lock lk(mu_);
  // One opened beyond the pool's size for a writer's turn is not kept.
  if (!c || closed_ || open_ > opts_.max_connections) {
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
  wake_first();
}

Pool::~Pool() {
  checkpointer_->stop();
  for (auto& it : idle_) it.conn->optimize();
}

void Pool::close() {
  // Its connection closes first: the last of the pool's to close then
  // checkpoints and removes the WAL as SQLite does at every last close.
  checkpointer_->stop();
  std::deque<Idle> closing;
  {
    std::lock_guard lk(mu_);
    closed_ = true;
    open_ -= static_cast<int>(idle_.size());
    closing.swap(idle_);
    for (Waiter* w : waiting_) w->cv.notify_one();
  }
  // Each connection leaves the statistics its queries asked for.
  for (auto& it : closing) it.conn->optimize();
}

int Pool::open_count() const {
  std::lock_guard lk(mu_);
  return open_;
}

std::size_t Pool::waiting() const {
  std::lock_guard lk(mu_);
  return waiting_.size();
}

void Pool::attach_machine_settings(std::shared_ptr<MachineSettings> m) {
  std::lock_guard lk(mu_);
  machine_ = std::move(m);
}

std::shared_ptr<MachineSettings> Pool::machine_settings() const {
  std::lock_guard lk(mu_);
  return machine_;
}

void Pool::attach_folder_settings(std::shared_ptr<MachineSettings> m) {
  std::lock_guard lk(mu_);
  folder_ = std::move(m);
}

std::shared_ptr<MachineSettings> Pool::folder_settings() const {
  std::lock_guard lk(mu_);
  return folder_;
}

void Checkpointer::take_over(Connection& c) {
  // The hook replaces SQLite's automatic checkpoint, which is the same slot.
  sqlite3_wal_hook(c.raw(), &Checkpointer::on_commit, this);
}

int Checkpointer::on_commit(void* self, sqlite3*, const char*, int frames) {
  if (frames >= kWakeFrames) static_cast<Checkpointer*>(self)->wake();
  return SQLITE_OK;
}

void Checkpointer::wake() {
  std::lock_guard lk(mu_);
  if (stopped_) return;
  wanted_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  cv_.notify_one();
}

void Checkpointer::stop() {
  std::thread t;
  {
    std::lock_guard lk(mu_);
    stopped_ = true;
    t.swap(thread_);
    cv_.notify_one();
  }
  if (t.joinable()) t.join();
}

Checkpointer::Counts Checkpointer::counts() const {
  std::lock_guard lk(mu_);
  return counts_;
}

void Checkpointer::run() {
  std::optional<Connection> c;
  bool empty = true;
  std::unique_lock lk(mu_);
  for (;;) {
    if (empty)
      cv_.wait(lk, [&] { return wanted_ || stopped_; });
    else
      cv_.wait_for(lk, kRetry, [&] { return wanted_ || stopped_; });
    if (stopped_) break;
    wanted_ = false;
    lk.unlock();
    try {
      // Its own connection, which never waits on a lock: a checkpoint that
      // finds the database busy is simply tried again.
      if (!c) c.emplace(Connection::open(path_, 0));
      empty = checkpoint(*c);
    } catch (const Error&) {
      empty = false;
      c.reset();
    }
    lk.lock();
    ++counts_.runs;
  }
  lk.unlock();
  c.reset();
}

// Answers whether nothing more is to be done until a commit wakes it again.
bool Checkpointer::checkpoint(Connection& c) {
  test_hooks::pause_point("db.checkpoint.before");
  int frames = 0, copied = 0;
  // What no reader still needs, copied and synced without any lock a reader
  // or a writer waits on.
  const int rc = sqlite3_wal_checkpoint_v2(c.raw(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
  if (rc != SQLITE_OK) return false;  // another checkpoint runs (a backup's): again later
  if (frames <= 0) return true;
  const bool quiet = frames == last_frames_;
  last_frames_ = frames;
  if (copied < frames) return false;  // a reader's snapshot still holds the rest
  // The file is emptied only once the WAL stood still for a round: TRUNCATE
  // takes the write lock (only if free: no busy handler), and a frame
  // committed after the copy above would be copied and synced under it, with
  // a save waiting. Standing still, there is nothing left to copy. A short
  // WAL all copied is left to the next writer, which starts it over.
  if (!quiet) return frames < kWakeFrames;
  const int t = sqlite3_wal_checkpoint_v2(c.raw(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied);
  if (t != SQLITE_OK) return false;
  last_frames_ = 0;
  std::lock_guard lk(mu_);
  ++counts_.truncated;
  return true;
}

}  // namespace tavorin::db
