#include "db/sqlite.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "support/text.h"

namespace tavorin::db {

const char* storage_class_name(int t) {
  switch (t) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_TEXT: return "TEXT";
    case SQLITE_BLOB: return "BLOB";
    case SQLITE_NULL: return "NULL";
  }
  return "?";
}

Statement::Statement(Connection& c, std::string_view sql) : conn_(&c) {
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(c.raw(), sql.data(), static_cast<int>(sql.size()), &st_, &tail);
  if (rc != SQLITE_OK) throw Error("prepare failed: " + c.message() + " in: " + std::string(sql.substr(0, 200)), rc);
}

Statement::Statement(Connection& c, sqlite3_stmt* kept, bool* busy) : conn_(&c), st_(kept), busy_(busy) {
  *busy_ = true;
}

Statement::~Statement() {
  if (!st_) return;
  if (busy_) {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    *busy_ = false;
  } else {
    sqlite3_finalize(st_);
  }
}

Statement::Statement(Statement&& o) noexcept : conn_(o.conn_), st_(o.st_), busy_(o.busy_) {
  o.st_ = nullptr;
  o.busy_ = nullptr;
}

void Statement::fail(const char* what) const {
  throw Error(std::string(what) + ": " + conn_->message(), sqlite3_errcode(conn_->raw()));
}

Statement& Statement::bind(int i, std::int64_t v) {
  if (sqlite3_bind_int64(st_, i, v) != SQLITE_OK) fail("bind");
  return *this;
}
Statement& Statement::bind(int i, double v) {
  if (sqlite3_bind_double(st_, i, v) != SQLITE_OK) fail("bind");
  return *this;
}
Statement& Statement::bind(int i, std::string_view v) {
  if (sqlite3_bind_text64(st_, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) fail("bind");
  return *this;
}
Statement& Statement::bind_in_place(int i, std::string_view v) {
  if (sqlite3_bind_text64(st_, i, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK) fail("bind");
  return *this;
}
Statement& Statement::bind_blob(int i, const void* p, std::size_t n) {
  if (sqlite3_bind_blob64(st_, i, p, n, SQLITE_TRANSIENT) != SQLITE_OK) fail("bind");
  return *this;
}
Statement& Statement::bind_null(int i) {
  if (sqlite3_bind_null(st_, i) != SQLITE_OK) fail("bind");
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail("step");
}

int Statement::run() {
  while (step()) {
  }
  return sqlite3_changes(conn_->raw());
}

void Statement::reset() {
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
}

int Statement::column_count() const { return sqlite3_column_count(st_); }
std::string Statement::column_name(int col) const {
  const char* n = sqlite3_column_name(st_, col);
  return n ? n : "";
}
int Statement::column_type(int col) const { return sqlite3_column_type(st_, col); }
bool Statement::is_null(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }

void Statement::check_type(int col, int type, const char* want) const {
  int t = sqlite3_column_type(st_, col);
  if (t != type)
    throw Error("error decoding column \"" + column_name(col) + "\": expected " + want + ", found " + storage_class_name(t));
}

std::int64_t Statement::get_int(int col) const {
  check_type(col, SQLITE_INTEGER, "INTEGER");
  return sqlite3_column_int64(st_, col);
}
double Statement::get_double(int col) const {
  int t = sqlite3_column_type(st_, col);
  if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) check_type(col, SQLITE_FLOAT, "REAL");
  return sqlite3_column_double(st_, col);
}
std::string_view Statement::text_bytes(int col) const {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
  return std::string_view(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st_, col)));
}
std::string Statement::get_text(int col) const {
  check_type(col, SQLITE_TEXT, "TEXT");
  return std::string(text_bytes(col));
}
std::vector<unsigned char> Statement::get_blob(int col) const {
  check_type(col, SQLITE_BLOB, "BLOB");
  auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st_, col));
  return std::vector<unsigned char>(p, p + sqlite3_column_bytes(st_, col));
}
// The column's value is read once and looked at through it: each column call
// looks the column up again. The value is unprotected (used only while this
// statement is in this thread's hands, as every Statement is).
std::optional<std::string_view> Statement::opt_text_view(int col) const {
  sqlite3_value* v = sqlite3_column_value(st_, col);
  const int t = sqlite3_value_type(v);
  if (t == SQLITE_NULL) return std::nullopt;
  if (t != SQLITE_TEXT) check_type(col, SQLITE_TEXT, "TEXT");
  auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
}
std::optional<std::int64_t> Statement::opt_int(int col) const {
  sqlite3_value* v = sqlite3_column_value(st_, col);
  const int t = sqlite3_value_type(v);
  if (t == SQLITE_NULL) return std::nullopt;
  if (t != SQLITE_INTEGER) check_type(col, SQLITE_INTEGER, "INTEGER");
  return sqlite3_value_int64(v);
}
std::optional<std::string> Statement::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return get_text(col);
}

namespace {

// search_fold(text): the text as a search compares it (support/text.h), so a
// name is found by what is typed with or without its diacritics.
void sql_search_fold(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int n = sqlite3_value_bytes(argv[0]);
  const std::string folded = text::search_fold(std::string_view(p ? p : "", static_cast<std::size_t>(n)));
  sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// name_match_key(text) and code_match_key(text): the keys a product's name and
// codes are stored under for matching (support/text.h); null stays null.
template <std::string (*Key)(std::string_view)>
void sql_text_key(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int n = sqlite3_value_bytes(argv[0]);
  const std::string key = Key(std::string_view(p ? p : "", static_cast<std::size_t>(n)));
  sqlite3_result_text(ctx, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

Connection Connection::open(const std::string& path, int busy_timeout_ms) {
  // SQLite counts every allocation of every connection under one global mutex
  // unless told not to; nothing here reads those counts, and connections
  // working side by side (a period's months posted at once) queued on it.
  // Only possible before SQLite initialises: later it is refused, harmlessly.
  static const bool no_memory_counts = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
  (void)no_memory_counts;
  Connection c;
  int rc = sqlite3_open_v2(path.c_str(), &c.db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string m = c.db_ ? sqlite3_errmsg(c.db_) : "out of memory";
    throw Error("unable to open database file " + path + ": " + m, rc);
  }
  sqlite3_extended_result_codes(c.db_, 1);
  // Every connection waits for a lock instead of failing at once: a lost write on
  // "database is locked" would be lost data.
  c.set_busy_timeout(busy_timeout_ms);
  if (const char* file = sqlite3_db_filename(c.db_, "main"); file && *file) c.writers_ = WriteQueue::of_file(file);
  c.exec("PRAGMA foreign_keys = ON");
  c.exec("PRAGMA journal_mode = WAL");
  // A WAL a long read made grow is cut back to this size when it starts over,
  // instead of keeping the disk it once took.
  c.exec("PRAGMA journal_size_limit = 67108864");
  // Reads map the file instead of copying every page through a system call
  // (the ledger reports walk each line of years of books: three times faster).
  // Only reads use the mapping; writes and their durability are as before.
  c.exec("PRAGMA mmap_size = 1073741824");
  // The ledger's stored balances are kept by triggers: a row replaced (INSERT
  // OR REPLACE) must fire its delete triggers too, and the sorts a trigger
  // makes stay in memory instead of a temporary file per statement.
  c.exec("PRAGMA recursive_triggers = ON");
  c.exec("PRAGMA temp_store = MEMORY");
  sqlite3_create_function(c.db_, "search_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                          sql_search_fold, nullptr, nullptr);
  sqlite3_create_function(c.db_, "name_match_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                          sql_text_key<text::name_match_key>, nullptr, nullptr);
  sqlite3_create_function(c.db_, "code_match_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                          sql_text_key<text::code_match_key>, nullptr, nullptr);
  return c;
}

void Connection::finalize_cache() {
  for (auto& [sql, k] : cache_)
    if (k.st) sqlite3_finalize(k.st);
  cache_.clear();
}

Connection::~Connection() {
  finalize_cache();
  if (db_) sqlite3_close_v2(db_);
}
Connection::Connection(Connection&& o) noexcept
    : db_(o.db_), cache_(std::move(o.cache_)), writers_(std::move(o.writers_)), busy_timeout_ms_(o.busy_timeout_ms_),
      turn_(std::move(o.turn_)) {
  o.db_ = nullptr;
  o.cache_.clear();
}
Connection& Connection::operator=(Connection&& o) noexcept {
  if (this != &o) {
    finalize_cache();
    if (db_) sqlite3_close_v2(db_);
    db_ = o.db_;
    cache_ = std::move(o.cache_);
    writers_ = std::move(o.writers_);
    busy_timeout_ms_ = o.busy_timeout_ms_;
    turn_ = std::move(o.turn_);
    o.db_ = nullptr;
    o.cache_.clear();
  }
  return *this;
}

Connection::Kept& Connection::kept(std::string_view sql) {
  auto it = cache_.find(std::string(sql));
  if (it == cache_.end()) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                                nullptr);
    if (rc != SQLITE_OK) throw Error("prepare failed: " + message() + " in: " + std::string(sql.substr(0, 200)), rc);
    it = cache_.emplace(std::string(sql), Kept{st, false}).first;
  }
  return it->second;
}

Statement Connection::cached(std::string_view sql) {
  Kept& k = kept(sql);
  if (k.busy) return Statement(*this, sql);
  return Statement(*this, k.st, &k.busy);
}

void Connection::run_kept(std::string_view sql) {
  Kept& k = kept(sql);
  if (k.busy) {
    exec(sql);
    return;
  }
  const int rc = sqlite3_step(k.st);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
    sqlite3_reset(k.st);
    return;
  }
  // The message before the reset, which answers the step's error once more.
  // A reset undoes nothing a failed COMMIT left: its transaction stays open,
  // as when exec finalizes its own copy of it.
  std::string m = message();
  sqlite3_reset(k.st);
  throw Error(m, rc);
}

void Connection::set_busy_timeout(int ms) {
  sqlite3_busy_timeout(db_, ms);
  busy_timeout_ms_ = ms;
}

std::string Connection::message() const { return db_ ? sqlite3_errmsg(db_) : "no connection"; }

void Connection::exec(std::string_view sql) {
  std::string s(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string m = err ? err : message();
    sqlite3_free(err);
    throw Error(m, rc);
  }
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }
bool Connection::in_transaction() const { return !sqlite3_get_autocommit(db_); }

bool Connection::ping() {
  try {
    // Kept prepared: the pool pings each connection it hands out.
    auto st = cached("SELECT 1");
    return st.step();
  } catch (const Error&) {
    return false;
  }
}

void Connection::optimize() noexcept {
  if (!db_ || in_transaction()) return;
  try {
    exec("PRAGMA analysis_limit = 400");
    Statement st(*this, "PRAGMA optimize");
    while (st.step()) {
    }
  } catch (...) {
  }
}

bool Connection::checkpoint_truncate(int busy_timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busy_timeout_ms);
  for (;;) {
    int frames = -1, copied = -1;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied);
    if (rc == SQLITE_OK) return true;
    if ((rc & 0xff) != SQLITE_BUSY) throw Error("checkpoint failed: " + message(), rc);
    // Busy before the WAL was even read: another checkpoint holds it.
    if (frames != -1 || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool Connection::checkpoint_passive(int busy_timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busy_timeout_ms);
  for (;;) {
    int frames = -1, copied = -1;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
    if (rc == SQLITE_OK) return copied >= frames;
    if ((rc & 0xff) != SQLITE_BUSY) throw Error("checkpoint failed: " + message(), rc);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Every transaction of the program begins and ends through these, kept
// prepared on the connection instead of parsed again for each transaction.
Transaction::Transaction(Connection& c, Mode m) : c_(c) {
  if (m == Mode::Immediate) {
    turn_ = c_.take_turn();
    if (!turn_.held()) turn_ = WriteTurn(c_.write_queue(), std::chrono::milliseconds(c_.busy_timeout_ms()));
  }
  c_.run_kept(m == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

namespace {
// The rollback through the kept statement, and through a statement of its
// own when that one could not run (its preparing again after a schema change
// failed): a transaction left open would keep the write lock. Throws when the transaction is still open after both, or when there
// was none to end.
void roll_back(Connection& c) {
  try {
    c.run_kept("ROLLBACK");
  } catch (const Error&) {
    if (!c.in_transaction()) throw;
    c.exec("ROLLBACK");
  }
}
}  // namespace

Transaction::~Transaction() {
  // None left open: SQLite rolled it back itself (a full disk, an I/O error).
  if (done_ || !c_.in_transaction()) return;
  try {
    roll_back(c_);
  } catch (...) {
  }
}
void Transaction::commit() {
  c_.run_kept("COMMIT");
  done_ = true;
  turn_.release();
}
void Transaction::rollback() {
  roll_back(c_);
  done_ = true;
  turn_.release();
}

TriggersAside::TriggersAside(Connection& c) : c_(c) {
  int enabled = 1;
  if (sqlite3_db_config(c_.raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &enabled) != SQLITE_OK)
    throw Error("the triggers' setting cannot be read: " + c_.message());
  if (!enabled) return;
  if (sqlite3_db_config(c_.raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &enabled) != SQLITE_OK || enabled)
    throw Error("the triggers cannot be set aside: " + c_.message());
  restore_ = true;
}
TriggersAside::~TriggersAside() { restore(); }
void TriggersAside::restore() {
  if (!restore_) return;
  int enabled = 0;
  sqlite3_db_config(c_.raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &enabled);
  restore_ = false;
}

ForeignKeysAside::ForeignKeysAside(Connection& c) : c_(c) { c_.exec("PRAGMA foreign_keys = OFF"); }

ForeignKeysAside::~ForeignKeysAside() {
  try {
    if (c_.in_transaction()) c_.exec("ROLLBACK");
    c_.exec("PRAGMA foreign_keys = ON");
  } catch (...) {
  }
}

CacheSize::CacheSize(Connection& c, std::int64_t kib) : c_(c) {
  auto st = c_.prepare("PRAGMA cache_size");
  if (st.step()) before_ = st.get_int(0);
  st.reset();
  c_.exec("PRAGMA cache_size = " + std::to_string(-kib));
}
CacheSize::~CacheSize() {
  if (!before_) return;
  try {
    c_.exec("PRAGMA cache_size = " + std::to_string(*before_));
  } catch (...) {
  }
}

Savepoint::Savepoint(Connection& c, std::string_view name) : c_(c), name_(name) {
  c_.exec("SAVEPOINT " + name_);
}
Savepoint::~Savepoint() {
  if (!done_) {
    try {
      c_.exec("ROLLBACK TO " + name_ + "; RELEASE " + name_);
    } catch (...) {
    }
  }
}
void Savepoint::release() {
  c_.exec("RELEASE " + name_);
  done_ = true;
}

void fresh_temp_table(Connection& c, std::string_view name, std::string_view definition) {
  const std::string n(name);
  c.exec("CREATE TEMP TABLE IF NOT EXISTS " + n + " " + std::string(definition) + "; DELETE FROM temp." + n);
}

void empty_temp_table(Connection& c, std::string_view name) {
  auto st = c.cached("SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = ?1");
  st.bind(1, name);
  const bool kept = st.step();
  st.reset();
  if (kept) c.exec("DELETE FROM temp." + std::string(name));
}

void require_transaction(const Connection& c, std::string_view what) {
  if (!c.in_transaction())
    throw Error(std::string(what) + " runs on the caller's open transaction and was called outside one", SQLITE_MISUSE);
}

}  // namespace tavorin::db
