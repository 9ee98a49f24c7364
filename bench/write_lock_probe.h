#pragma once
// What a long writer does to the other writers of the books, measured while it
// runs: a probe that takes the write lock again and again on a connection of
// its own (BEGIN IMMEDIATE, then straight back) prints the longest time it
// waited for it, which is the longest write transaction of anyone else; and
// another client that saves a partner every 250 ms through the commands, as a
// second window would, prints its longest save and how many saves were refused.
// Where the longest saves spent their time comes from every connection's own
// statements (SaveAnatomy below): the wait for the write lock, the statements,
// the commit and, inside the commit, an automatic checkpoint and the syncs.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_books.h"
#include "support/write_lock_probe.h"
#include "commands/registry.h"
#include "state/app.h"

namespace tavorin::bench {

using fixture::WriteLockProbe;


// Every connection opened in this process while it lives is watched: each
// statement's time (sqlite3_trace_v2), the automatic checkpoint a commit runs
// (the connection's WAL hook, which does what SQLite's own does: a PASSIVE
// checkpoint once the WAL holds 1000 frames, here timed), and every sync of a
// file (a VFS over the default one). A transaction that updates the contacts
// is a save; its wait for BEGIN IMMEDIATE, its statements, its commit and the
// checkpoint and syncs inside that commit are kept, with the WAL's frames at
// its end. A hook the program sets on a connection replaces the watch's: its
// checkpoints then show only by their syncs of the database file.
class SaveAnatomy {
 public:
  struct Save {
    std::chrono::steady_clock::time_point began, end;
    double before_ms = 0, begin_ms = 0, statements_ms = 0, commit_ms = 0, checkpoint_ms = 0, wal_sync_ms = 0,
           db_sync_ms = 0;
    int wal_frames = -1;
    long long wal_bytes = 0;
  };
  struct Sync {
    double at_s, ms;
    bool wal;
    const char* where;
  };
  struct Checkpoint {
    double at_s, ms;
    int rc, log_frames, copied;
    bool in_save;
  };

  SaveAnatomy() : origin_(clock::now()) {
    self() = this;
    install_vfs();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&SaveAnatomy::on_open));
  }
  ~SaveAnatomy() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&SaveAnatomy::on_open));
    sqlite3_vfs_register(real_vfs(), 1);
    std::lock_guard lk(mu_);
    self() = nullptr;
  }
  SaveAnatomy(const SaveAnatomy&) = delete;
  SaveAnatomy& operator=(const SaveAnatomy&) = delete;

  // From now on only: what the books' seeding did is left out.
  void restart() {
    std::lock_guard lk(mu_);
    origin_ = clock::now();
    saves_.clear();
    syncs_.clear();
    checkpoints_.clear();
    spans_.clear();
    longest_write_ = {};
    sync_count_ = 0;
  }
  // The save whose commit ended within [from, to].
  std::optional<Save> save_ending(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    std::lock_guard lk(mu_);
    for (auto it = saves_.rbegin(); it != saves_.rend(); ++it)
      if (it->end >= from && it->end <= to + std::chrono::milliseconds(5)) return *it;
    return std::nullopt;
  }
  void print_summary() {
    std::lock_guard lk(mu_);
    double total = 0, longest = 0;
    int in_saves = 0;
    for (const auto& c : checkpoints_) {
      total += c.ms;
      longest = std::max(longest, c.ms);
      in_saves += c.in_save;
    }
    int frames_max = -1;
    long long bytes_max = 0;
    for (const auto& s : saves_) {
      frames_max = std::max(frames_max, s.wal_frames);
      bytes_max = std::max(bytes_max, s.wal_bytes);
    }
    std::printf("  automatic checkpoints timed: %zu (%d inside a save's commit), %.0f ms in all, longest %.0f ms; "
                "syncs %d; largest WAL at a save's end %d frames, file %.1f MB\n",
                checkpoints_.size(), in_saves, total, longest, sync_count_, frames_max, bytes_max / 1e6);
    for (const auto& c : checkpoints_)
      if (c.ms >= 100)
        std::printf("    at %.1f s checkpoint %.0f ms (rc %d, WAL %d frames, %d copied)%s\n", c.at_s, c.ms, c.rc,
                    c.log_frames, c.copied, c.in_save ? " inside a save's commit" : "");
    for (const auto& y : syncs_)
      std::printf("    at %.1f s sync of the %s %.0f ms, %s\n", y.at_s, y.wal ? "WAL" : "database", y.ms, y.where);
    for (const auto& t : spans_)
      std::printf("    %.1f-%.1f s a %s transaction (commit %.0f ms)\n", t.from_s, t.to_s, t.wrote ? "write" : "read",
                  t.commit_ms);
    print_longest_write();
  }

  // The longest write transaction of the program's own connections, from its
  // BEGIN to the end of its COMMIT: its statements of 5 ms or more in order,
  // the time outside SQL (the program's own work between statements), and
  // the WAL it wrote.
  void print_longest_write(double at_least_ms = 5) {
    const WriteTx& w = longest_write_;
    if (w.held_ms <= 0) return;
    std::printf("  longest write-lock hold %.0f ms (after a wait of %.0f ms for it) = statements %.0f + outside SQL "
                "%.0f + commit %.0f (WAL sync %.0f); WAL written %.1f MiB (%.1f MiB in the commit); a statement's "
                "time runs to its reset\n",
                w.held_ms, w.begin_ms, w.statements_ms, w.held_ms - w.statements_ms - w.commit_ms, w.commit_ms,
                w.wal_sync_ms, w.wal_written / 1048576.0, w.wal_written_in_commit / 1048576.0);
    for (const auto& [sql, ms] : w.timed)
      if (ms >= at_least_ms) {
        std::string one = sql;
        for (char& ch : one)
          if (ch == '\n') ch = ' ';
        std::printf("    %6.0f ms  %s\n", ms, one.c_str());
      }
  }

 private:
  using clock = std::chrono::steady_clock;
  struct Conn {
    sqlite3* db = nullptr;
    std::string wal_path;
    bool hooked = false, in_tx = false, save = false, wrote = false, locked = false;
    double before_ms = 0, begin_ms = 0, statements_ms = 0, checkpoint_ms = 0, wal_sync_ms = 0, db_sync_ms = 0;
    int wal_frames = -1;
    double began_at_s = 0;
    clock::time_point began;
    // A write transaction's statements of a millisecond or more, in order
    // (their text cut short), and the WAL it wrote: within its statements (a
    // page cache that spills) and within its commit.
    std::vector<std::pair<std::string, double>> timed;
    long long wal_written = 0, wal_written_in_commit = 0;
    // The save just committed, which its automatic checkpoint (run after the
    // commit's own statement has ended) still belongs to; -1 none.
    long pending = -1;
  };
  static SaveAnatomy*& self() {
    static SaveAnatomy* s = nullptr;
    return s;
  }
  // The commit this thread runs, and whether inside it a checkpoint of the watch's own.
  static inline thread_local Conn* committing = nullptr;
  // The connection whose statement this thread runs now: its writes to the WAL are its.
  static inline thread_local Conn* running = nullptr;
  static inline thread_local bool checkpointing = false;
  static double ms_since(clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock::now() - t0).count();
  }
  double at_s() const { return std::chrono::duration<double>(clock::now() - origin_).count(); }

  static int on_open(sqlite3* db, const char**, const void*) {
    auto* c = new Conn;
    c->db = db;
    if (const char* f = sqlite3_db_filename(db, "main"); f && *f) c->wal_path = std::string(f) + "-wal";
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE | SQLITE_TRACE_CLOSE, &SaveAnatomy::on_trace, c);
    return SQLITE_OK;
  }

  static int on_wal(void* p, sqlite3* db, const char* schema, int frames) {
    auto* c = static_cast<Conn*>(p);
    c->wal_frames = frames;
    if (frames < 1000) {
      settle(c);
      return SQLITE_OK;
    }
    const auto t0 = clock::now();
    int log = 0, copied = 0;
    checkpointing = true;
    const int rc = sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
    checkpointing = false;
    const double ms = ms_since(t0);
    c->checkpoint_ms += ms;
    if (SaveAnatomy* s = self()) {
      std::lock_guard lk(s->mu_);
      s->checkpoints_.push_back({s->at_s(), ms, rc, log, copied, c->pending >= 0});
    }
    settle(c);
    return SQLITE_OK;
  }

  // What the commit's automatic checkpoint added to the save it ended.
  static void settle(Conn* c) {
    SaveAnatomy* s = self();
    if (c->pending >= 0 && s) {
      std::lock_guard lk(s->mu_);
      if (c->pending < static_cast<long>(s->saves_.size())) {
        Save& v = s->saves_[static_cast<std::size_t>(c->pending)];
        v.checkpoint_ms = c->checkpoint_ms;
        v.wal_sync_ms = c->wal_sync_ms;
        v.db_sync_ms = c->db_sync_ms;
        v.wal_frames = c->wal_frames;
      }
    }
    c->pending = -1;
  }

  static int on_trace(unsigned type, void* p, void* a, void* b) {
    auto* c = static_cast<Conn*>(p);
    if (type == SQLITE_TRACE_CLOSE) {
      if (committing == c) committing = nullptr;
      if (running == c) running = nullptr;
      delete c;
      return 0;
    }
    // After sqlite3_open_v2 has set its own automatic checkpoint, before the
    // program's first statement: a hook the program sets later wins.
    if (!c->hooked) {
      c->hooked = true;
      sqlite3_wal_hook(c->db, &SaveAnatomy::on_wal, c);
    }
    auto* st = static_cast<sqlite3_stmt*>(a);
    const char* sql = sqlite3_sql(st);
    if (!sql) return 0;
    if (type == SQLITE_TRACE_STMT) {
      // A statement after a commit: that commit is over, checkpoint and all.
      if (c->pending >= 0) settle(c);
      committing = std::strncmp(sql, "COMMIT", 6) == 0 ? c : nullptr;
      running = c;
      // A transaction that holds the write lock of the books (a write of a
      // temporary table alone takes none).
      if (committing && sqlite3_txn_state(c->db, "main") == SQLITE_TXN_WRITE) c->locked = true;
      return 0;
    }
    const double ms = static_cast<double>(*static_cast<sqlite3_int64*>(b)) / 1e6;
    if (std::strncmp(sql, "BEGIN", 5) == 0) {
      const double before = c->in_tx ? 0 : c->before_ms;
      Conn fresh;
      fresh.db = c->db;
      fresh.wal_path = c->wal_path;
      fresh.hooked = c->hooked;
      fresh.in_tx = true;
      fresh.before_ms = before;
      fresh.begin_ms = ms;
      fresh.began_at_s = self() ? self()->at_s() - ms / 1000 : 0;
      fresh.began = clock::now() - std::chrono::microseconds(static_cast<long long>(ms * 1000));
      fresh.wal_sync_ms = 0;
      *c = fresh;
      return 0;
    }
    if (!c->in_tx) {
      c->before_ms += ms;
      return 0;
    }
    if (std::strncmp(sql, "COMMIT", 6) == 0 || std::strncmp(sql, "ROLLBACK", 8) == 0) {
      c->in_tx = false;
      SaveAnatomy* s = self();
      const bool commit = sql[0] == 'C';
      c->before_ms = 0;
      if (!s || !commit) return 0;
      std::lock_guard lk(s->mu_);
      const double now = s->at_s();
      if (!c->save) {
        // The writers' transactions and the long reads, first to last.
        if (now - c->began_at_s >= (c->wrote ? 0.2 : 1.0))
          s->spans_.push_back({c->began_at_s, now, ms, c->wrote});
        const double held = (now - c->began_at_s) * 1000 - c->begin_ms;
        if (c->locked && held > s->longest_write_.held_ms)
          s->longest_write_ = {held,           c->begin_ms,   c->statements_ms, ms,           c->wal_sync_ms,
                               c->wal_written, c->wal_written_in_commit, c->timed};
        return 0;
      }
      struct stat sb{};
      const long long wal = c->wal_path.empty() || stat(c->wal_path.c_str(), &sb) != 0 ? 0 : sb.st_size;
      s->saves_.push_back({c->began, clock::now(), c->before_ms, c->begin_ms, c->statements_ms, ms, c->checkpoint_ms,
                           c->wal_sync_ms, c->db_sync_ms, c->wal_frames, wal});
      c->pending = static_cast<long>(s->saves_.size()) - 1;
      return 0;
    }
    if (std::strstr(sql, "UPDATE contacts") != nullptr) c->save = true;
    if (!sqlite3_stmt_readonly(st)) c->wrote = true;
    c->statements_ms += ms;
    if (ms >= 1) c->timed.emplace_back(std::string(sql).substr(0, 90), ms);
    return 0;
  }

  // ---- the VFS that times each sync -------------------------------------------------
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool wal;
  };
  static sqlite3_vfs*& real_vfs() {
    static sqlite3_vfs* v = nullptr;
    return v;
  }
  static sqlite3_io_methods& methods() {
    static sqlite3_io_methods m{};
    return m;
  }
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static void install_vfs() {
    static sqlite3_vfs vfs{};
    if (real_vfs()) {
      sqlite3_vfs_register(&vfs, 1);
      return;
    }
    real_vfs() = sqlite3_vfs_find(nullptr);
    vfs = *real_vfs();
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real_vfs()->szOsFile;
    vfs.zName = "save-anatomy";
    vfs.pAppData = nullptr;
    vfs.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
      auto* w = reinterpret_cast<File*>(f);
      w->real = reinterpret_cast<sqlite3_file*>(w + 1);
      w->wal = (flags & SQLITE_OPEN_WAL) != 0;
      const int rc = real_vfs()->xOpen(real_vfs(), name, w->real, flags, out);
      w->base.pMethods = rc == SQLITE_OK && w->real->pMethods ? &wrap(w->real->pMethods) : nullptr;
      return rc;
    };
    sqlite3_vfs_register(&vfs, 1);
  }
  // Each call goes to the real file's own methods.
  static sqlite3_io_methods& wrap(const sqlite3_io_methods* r) {
    sqlite3_io_methods& m = methods();
    if (m.xClose) return m;
    m.iVersion = r->iVersion;
    m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
    m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), p, n, o); };
    m.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
      if (reinterpret_cast<File*>(f)->wal && running) {
        running->wal_written += n;
        if (committing == running) running->wal_written_in_commit += n;
      }
      return real(f)->pMethods->xWrite(real(f), p, n, o);
    };
    m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); };
    m.xSync = [](sqlite3_file* f, int flags) {
      const auto t0 = clock::now();
      const int rc = real(f)->pMethods->xSync(real(f), flags);
      const double ms = ms_since(t0);
      const bool wal = reinterpret_cast<File*>(f)->wal;
      if (committing) (wal ? committing->wal_sync_ms : committing->db_sync_ms) += ms;
      if (SaveAnatomy* s = self()) {
        std::lock_guard lk(s->mu_);
        ++s->sync_count_;
        // A commit syncs the WAL only: a sync of the database inside one is its automatic checkpoint's.
        const char* where = !committing ? (wal ? "outside a commit" : "a checkpoint outside a commit")
                            : committing->save ? (wal ? "a save's commit" : "a checkpoint inside a save's commit")
                                               : (wal ? "another commit" : "a checkpoint inside another commit");
        if (ms >= 200) s->syncs_.push_back({s->at_s(), ms, wal, where});
      }
      return rc;
    };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); };
    m.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
    m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
    m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
    m.xFileControl = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
    m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
    m.xShmMap = [](sqlite3_file* f, int i, int sz, int x, void volatile** p) {
      return real(f)->pMethods->xShmMap(real(f), i, sz, x, p);
    };
    m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); };
    m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    m.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
    m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      return real(f)->pMethods->xFetch(real(f), o, n, p);
    };
    m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
    return m;
  }

  std::mutex mu_;
  clock::time_point origin_;
  std::vector<Save> saves_;
  std::vector<Sync> syncs_;
  std::vector<Checkpoint> checkpoints_;
  struct Span {
    double from_s, to_s, commit_ms;
    bool wrote;
  };
  std::vector<Span> spans_;
  struct WriteTx {
    double held_ms = 0, begin_ms = 0, statements_ms = 0, commit_ms = 0, wal_sync_ms = 0;
    long long wal_written = 0, wal_written_in_commit = 0;
    std::vector<std::pair<std::string, double>> timed;
  };
  WriteTx longest_write_;
  int sync_count_ = 0;
};

// The pages of each table and index of the books, as SQLite's dbstat counts
// them: taken before and after a write, the difference is what it added.
inline std::map<std::string, long long> pages_by_name(const std::string& db_path) {
  std::map<std::string, long long> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, COUNT(*) FROM dbstat GROUP BY name", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

inline void print_page_growth(const std::map<std::string, long long>& before,
                              const std::map<std::string, long long>& after, long long page_size = 4096) {
  std::vector<std::pair<long long, std::string>> grown;
  long long all = 0;
  for (const auto& [name, n] : after) {
    const auto it = before.find(name);
    const long long d = n - (it == before.end() ? 0 : it->second);
    all += d;
    if (d > 0) grown.emplace_back(d, name);
  }
  std::sort(grown.rbegin(), grown.rend());
  std::printf("  pages added: %lld (%.1f MiB)\n", all, all * page_size / 1048576.0);
  for (const auto& [d, name] : grown)
    if (d * page_size >= 256 * 1024) std::printf("    %8.1f MiB  %s\n", d * page_size / 1048576.0, name.c_str());
}

class PartnerSaver {
 public:
  PartnerSaver(App& app, std::string company, std::string partner)
      : app_(app), company_(std::move(company)), partner_(std::move(partner)) {
    thread_ = std::thread([this] {
      for (int i = 0; !stop_; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = cmd::invoke(app_, "update_contact",
                             {{"id", partner_},
                              {"companyId", company_},
                              {"input", {{"legalName", "Client salvat " + std::to_string(i)}}}});
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > longest_) longest_ = ms;
        {
          std::lock_guard lk(mu_);
          each_.push_back({t0, std::chrono::steady_clock::now(), ms});
        }
        ++saves_;
        if (!r.ok) {
          ++refused_;
          std::lock_guard lk(mu_);
          if (first_refusal_.empty()) first_refusal_ = compact(r.value);
        }
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(250));
      }
    });
  }
  ~PartnerSaver() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int saves() const { return saves_; }
  int refused() const { return refused_; }
  double longest_ms() const { return longest_; }
  std::string first_refusal() {
    std::lock_guard lk(mu_);
    return first_refusal_;
  }
  struct Timed {
    std::chrono::steady_clock::time_point from, to;
    double ms;
  };
  // The `n` longest saves, longest first.
  std::vector<Timed> longest(std::size_t n) {
    std::lock_guard lk(mu_);
    std::vector<Timed> v = each_;
    std::sort(v.begin(), v.end(), [](const Timed& a, const Timed& b) { return a.ms > b.ms; });
    if (v.size() > n) v.resize(n);
    return v;
  }

 private:
  App& app_;
  std::string company_, partner_;
  std::atomic<bool> stop_{false};
  std::atomic<int> saves_{0}, refused_{0};
  std::atomic<double> longest_{0};
  std::mutex mu_;
  std::string first_refusal_;
  std::vector<Timed> each_;
  std::thread thread_;
};

// Runs `writer` with the probe and the saver beside it and prints one line:
// what ran, its time, the longest write-lock hold and the partner saves.
// With `anatomy` (made before the books were opened), where each of the
// longest saves spent its time too.
template <class F>
void print_beside_writers(benchmark::State& st, App& app, const std::string& company, const std::string& partner,
                          const char* what, F&& writer, SaveAnatomy* anatomy = nullptr) {
  if (anatomy) anatomy->restart();
  const auto pages_before = anatomy ? pages_by_name(app.state()->pool->path()) : std::map<std::string, long long>{};
  WriteLockProbe probe(app.state()->pool->path());
  PartnerSaver saver(app, company, partner);
  const auto t0 = std::chrono::steady_clock::now();
  writer();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  saver.stop();
  probe.stop();
  st.counters["run_s"] = s;
  st.counters["write_lock_max_ms"] = probe.longest_ms();
  st.counters["save_max_ms"] = saver.longest_ms();
  st.counters["saves_refused"] = saver.refused();
  std::printf("%s: %.2f s; longest write-lock hold %.0f ms; partner saves %d, refused %d, longest save %.0f ms%s%s\n",
              what, s, probe.longest_ms(), saver.saves(), saver.refused(), saver.longest_ms(),
              saver.refused() ? "; first refusal " : "", saver.first_refusal().c_str());
  if (!anatomy) return;
  const auto origin = t0;
  for (const auto& t : saver.longest(5)) {
    const double at = std::chrono::duration<double>(t.from - origin).count();
    if (auto a = anatomy->save_ending(t.from, t.to))
      std::printf("  save at %.1f s: %.0f ms = before its transaction %.0f + write lock %.0f + statements %.0f + "
                  "commit %.0f + automatic checkpoint after it %.0f + outside SQL %.0f, of it %.0f before BEGIN (syncs: WAL "
                  "%.0f, database %.0f); WAL %d frames\n",
                  at, t.ms, a->before_ms, a->begin_ms, a->statements_ms, a->commit_ms, a->checkpoint_ms,
                  t.ms - a->before_ms - a->begin_ms - a->statements_ms - a->commit_ms - a->checkpoint_ms,
                  std::chrono::duration<double, std::milli>(a->began - t.from).count() - a->before_ms,
                  a->wal_sync_ms, a->db_sync_ms, a->wal_frames);
    else
      std::printf("  save at %.1f s: %.0f ms, no commit seen\n", at, t.ms);
  }
  anatomy->print_summary();
  print_page_growth(pages_before, pages_by_name(app.state()->pool->path()));
}

}  // namespace tavorin::bench
