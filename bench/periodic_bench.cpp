// The weekly audit clean-up over a live log of 1,000,000 entries older than
// two years (plus 10,000 recent ones that stay): the copy into the archive
// and the purge, in one transaction. Prints the seconds; asserts nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "background/maintenance_store.h"
#include "db/migrate.h"
#include "db/pool.h"

namespace {

namespace fs = std::filesystem;
using namespace tavorin;

constexpr std::int64_t kNow = 1797328800;  // 2026-12-15
// 730 days are 63,072,000 seconds, which puts the cutoff at 1734256800.
constexpr std::int64_t kCutoff = kNow - 730LL * 86400;
constexpr int kOldRows = 1000000;
constexpr int kRecentRows = 10000;

void fill(db::Pool& pool) {
  auto c = pool.acquire();
  db::Transaction tx(*c);
  auto st = c->prepare(
      "INSERT INTO audit_log (id, action, entity_type, entity_id, company_id, metadata, user_id, user_label, "
      "created_at) VALUES (?1, 'invoice_created', 'invoice', ?2, 'comp-1', '{\"source\":\"bench\"}', 'user-1', "
      "'Ana Pop', ?3)");
  for (int i = 0; i < kOldRows + kRecentRows; ++i) {
    const bool old = i < kOldRows;
    // Old rows fall within the day before the cutoff, the newest one second short of it, so a
    // strict comparison takes them all. Recent rows continue with i from 1,000,000 and lie about
    // eleven and a half days before kNow.
    st.bind(1, "audit-" + std::to_string(i)).bind(2, "inv-" + std::to_string(i)).bind(3, old ? kCutoff - 1 - i % 86400 : kNow - i);
    st.run();
    st.reset();
  }
  tx.commit();
}

void BM_AuditCleanupMillionRows(benchmark::State& state) {
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("tavorin-bench-audit-" + std::to_string(::getpid()));
  for (auto _ : state) {
    state.PauseTiming();
    // The clean-up empties the log of its old rows, so each iteration starts from a new database.
    fs::remove_all(dir);
    fs::create_directories(dir);
    db::PoolOptions o;
    o.path = (dir / "data.db").string();
    auto pool = db::Pool::open(o);
    db::run_schema_migrations(*pool);
    fill(*pool);
    state.ResumeTiming();
    const auto moved = db::archive_audit_log_before(*pool, kCutoff);
    state.PauseTiming();
    // The counts are checked off the clock; a partial move must not pass for a quick one.
    if (moved.archived != kOldRows || moved.purged != kOldRows) state.SkipWithError("wrong number of rows moved");
    pool->close();
    // The library stops the clock itself when the loop ends and expects to find it running.
    state.ResumeTiming();
  }
  fs::remove_all(dir);
  state.counters["rows"] = kOldRows;
}
BENCHMARK(BM_AuditCleanupMillionRows)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
