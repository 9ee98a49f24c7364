#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/write_queue.h"

namespace tavorin::db {

// An error of the SQL layer: query, connection, pool or row decoding. The
// command layer turns it into the masked `Database` kind of AppError.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& m, int code = SQLITE_ERROR) : std::runtime_error(m), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// A write refused because the file takes none now (a restore is replacing
// it): its text is the reason, for the user.
class WritesRefused : public Error {
 public:
  explicit WritesRefused(const std::string& reason) : Error(reason, SQLITE_READONLY) {}
};

class Connection;

// "INTEGER", "REAL", "TEXT", "BLOB" or "NULL" for an SQLite storage class.
const char* storage_class_name(int type);

class Statement {
 public:
  Statement(Connection& c, std::string_view sql);
  // A statement kept prepared by its connection: reset, not finalized, at the end.
  Statement(Connection& c, sqlite3_stmt* kept, bool* busy);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& o) noexcept;

  // Parameters are 1-based, as in "?1".
  Statement& bind(int i, std::int64_t v);
  Statement& bind(int i, int v) { return bind(i, static_cast<std::int64_t>(v)); }
  Statement& bind(int i, double v);
  Statement& bind(int i, std::string_view v);
  Statement& bind(int i, const char* v) { return bind(i, std::string_view(v)); }
  Statement& bind(int i, const std::string& v) { return bind(i, std::string_view(v)); }
  Statement& bind_blob(int i, const void* p, std::size_t n);
  Statement& bind_null(int i);
  template <class T>
  Statement& bind(int i, const std::optional<T>& v) {
    return v ? bind(i, *v) : bind_null(i);
  }
  // The text bound where it lies, not copied: it must stay as it is until the
  // statement is reset. For rows written by the ten thousand.
  Statement& bind_in_place(int i, std::string_view v);
  Statement& bind_in_place(int i, const std::string& v) { return bind_in_place(i, std::string_view(v)); }
  Statement& bind_in_place(int i, const std::optional<std::string>& v) {
    return v ? bind_in_place(i, *v) : bind_null(i);
  }

  // Advances to the next row; false when done.
  bool step();
  // Runs to completion, ignoring rows; answers the number of changed rows.
  int run();
  void reset();

  // Typed reads that check the storage class: a value of another class is a
  // decoding error, never a silent conversion.
  bool is_null(int col) const;
  std::int64_t get_int(int col) const;
  double get_double(int col) const;  // INTEGER is accepted and widened
  std::string get_text(int col) const;
  // NULL as nullopt; the text stays in SQLite's buffer (valid until the next
  // step or reset) and the storage class is looked at once: for long lists.
  std::optional<std::string_view> opt_text_view(int col) const;
  std::vector<unsigned char> get_blob(int col) const;
  std::optional<std::int64_t> opt_int(int col) const;
  std::optional<std::string> opt_text(int col) const;
  bool get_bool(int col) const { return get_int(col) != 0; }
  int column_count() const;
  std::string column_name(int col) const;
  int column_type(int col) const;

 private:
  [[noreturn]] void fail(const char* what) const;
  void check_type(int col, int type, const char* want) const;
  std::string_view text_bytes(int col) const;
  Connection* conn_;
  sqlite3_stmt* st_ = nullptr;
  bool* busy_ = nullptr;
};

class Connection {
 public:
  // Opens (creating when missing) with the options every connection of the
  // program has: foreign keys on, WAL, busy timeout.
  static Connection open(const std::string& path, int busy_timeout_ms = 5000);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& o) noexcept;
  Connection& operator=(Connection&& o) noexcept;

  // Runs one or more statements with no parameters.
  void exec(std::string_view sql);
  Statement prepare(std::string_view sql) { return Statement(*this, sql); }
  // For hot queries with fixed text: prepared once per connection and reused.
  // A statement still in use (a nested call) gets a fresh one instead.
  Statement cached(std::string_view sql);
  // A statement of fixed text that binds nothing and answers no row (BEGIN,
  // COMMIT, ROLLBACK), kept prepared as `cached` keeps one and reset as soon
  // as it has run, so it never holds a read or a lock past its step. It fails
  // as `exec` does: the same message and code, and the same state after it (a
  // COMMIT that answers busy leaves the transaction open, to be committed
  // again or rolled back).
  void run_kept(std::string_view sql);
  std::int64_t changes() const;
  bool in_transaction() const;
  bool ping();
  // PRAGMA optimize as SQLite advises it before a connection closes and after
  // a schema change: it analyses the tables this connection's queries would
  // have planned better with statistics, each within a bounded sample
  // (analysis_limit), so it takes milliseconds even on a large file. Never
  // throws: a busy or read-only file just keeps the statistics it has.
  void optimize() noexcept;
  // Copies the whole WAL into the database file and empties it (TRUNCATE),
  // waiting for readers and writers on the busy timeout as any write does.
  // Another connection's checkpoint under way (the pool's checkpointer) is
  // waited out as long, where SQLite alone would answer busy at once. Answers
  // whether the WAL was emptied; a database still busy after the wait is no
  // error. Throws db::Error on any other failure.
  bool checkpoint_truncate(int busy_timeout_ms = 5000);
  // Copies into the database file what of the WAL no reader still needs
  // (PASSIVE: it waits for no reader or writer and blocks none), another
  // checkpoint under way waited out up to `busy_timeout_ms`. Answers whether
  // the whole WAL is copied: a read begun after that reads the database file
  // (through its map) and no page of the WAL.
  bool checkpoint_passive(int busy_timeout_ms);
  sqlite3* raw() const { return db_; }
  std::string message() const;

  // How long a writer waits for its turn and then for SQLite's lock, in ms.
  int busy_timeout_ms() const { return busy_timeout_ms_; }
  void set_busy_timeout(int ms);
  // The write queue of the connection's file; none for a database without a
  // file (in memory), whose writers are this connection alone.
  const std::shared_ptr<WriteQueue>& write_queue() const { return writers_; }
  // A turn in the write queue taken before this connection was (a pool's
  // connection for a write): the next write transaction on it takes it over
  // instead of queueing again.
  void hold_turn(WriteTurn t) { turn_ = std::move(t); }
  WriteTurn take_turn() { return std::move(turn_); }

 private:
  Connection() = default;
  void finalize_cache();
  struct Kept {
    sqlite3_stmt* st = nullptr;
    bool busy = false;
  };
  Kept& kept(std::string_view sql);
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, Kept> cache_;
  std::shared_ptr<WriteQueue> writers_;
  int busy_timeout_ms_ = 0;
  WriteTurn turn_;
};

// A transaction that rolls back unless committed. BEGIN IMMEDIATE by default:
// writers take the write lock up front, so two writers wait instead of failing
// half-way. An immediate one first takes its turn in the file's write queue
// (first come, first served, within the connection's busy timeout) and keeps
// it until it ends, so SQLite's busy wait only meets another process.
class Transaction {
 public:
  enum class Mode { Deferred, Immediate };
  explicit Transaction(Connection& c, Mode m = Mode::Immediate);
  ~Transaction();
  void commit();
  // Ends it now; unlike the destructor, a failed rollback is thrown as the fault it is.
  void rollback();

 private:
  Connection& c_;
  bool done_ = false;
  // Given back after the rollback of the destructor, or at the commit.
  WriteTurn turn_;
};

// The connection's triggers set aside while it lives, for a writer that keeps
// what they would keep itself (the ledger's month generation): no other
// connection is touched, statements are prepared again without them, and the
// setting the connection had comes back at the end, on any road out.
class TriggersAside {
 public:
  explicit TriggersAside(Connection& c);
  ~TriggersAside();
  TriggersAside(const TriggersAside&) = delete;
  TriggersAside& operator=(const TriggersAside&) = delete;
  // The triggers back now.
  void restore();

 private:
  Connection& c_;
  bool restore_ = false;
};

// The connection's page cache set to `kib` KiB while it lives, for one large
// write (the month's generation), and the size it had back at the end: the
// pages the write dirties stay in memory until its commit instead of being
// written out and read back within it. No other connection is touched.
class CacheSize {
 public:
  CacheSize(Connection& c, std::int64_t kib);
  ~CacheSize();
  CacheSize(const CacheSize&) = delete;
  CacheSize& operator=(const CacheSize&) = delete;

 private:
  Connection& c_;
  std::optional<std::int64_t> before_;
};

// The connection's foreign keys set aside while it lives, for one large write
// whose references the writer makes or reads itself on the same transaction
// (a month's generation, a large import's commit): each inserted row's look-up
// of what it names, hundreds of thousands under the write lock, is spared. The
// pragma does nothing inside a transaction, so this is made before BEGIN and,
// at the end, ends a transaction its writer's roll-back left open before it
// sets the keys back: the connection never goes back to the pool without them.
class ForeignKeysAside {
 public:
  explicit ForeignKeysAside(Connection& c);
  ~ForeignKeysAside();
  ForeignKeysAside(const ForeignKeysAside&) = delete;
  ForeignKeysAside& operator=(const ForeignKeysAside&) = delete;

 private:
  Connection& c_;
};

// A nested step inside the caller's open transaction: rolled back to (and
// released) unless released, so a failed part leaves the rest of the
// transaction as it was. `name` is a fixed identifier of the calling code.
class Savepoint {
 public:
  Savepoint(Connection& c, std::string_view name);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void release();

 private:
  Connection& c_;
  std::string name_;
  bool done_ = false;
};

// Rows a writer stages on its connection (a batch's new rows, a month's
// journals) go in a temporary table that the connection keeps for its life:
// made the first time, with the same name and columns each time, and emptied
// instead of dropped. Making or dropping a temporary table changes the
// connection's schema, and SQLite then expires every statement prepared on
// it, so each one the connection keeps (`cached`) would be prepared again on
// its next step. `definition` is what follows the name in CREATE TEMP TABLE
// (the columns, or AS SELECT). The table comes back empty: rows a failed
// batch left (a rolled-back emptying brings them back) never reach the next.
void fresh_temp_table(Connection& c, std::string_view name, std::string_view definition);
// The table's rows gone, the table kept; nothing when the connection has none
// of that name (a batch that failed before it was made).
void empty_temp_table(Connection& c, std::string_view name);

// The write forms of the stores run on the caller's open transaction, so a
// document, its journal and its status change commit or roll back together.
// Called outside one, such a form refuses before writing anything: db::Error
// (SQLITE_MISUSE) naming the form.
void require_transaction(const Connection& c, std::string_view what);

}  // namespace tavorin::db
