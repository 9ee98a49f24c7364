// Figures of the database core: a settings read on a warm pooled connection,
// migrating a new file from nothing to the newest schema, and opening a file
// that is already up to date (the migrator then only verifies the checksums of
// every applied script). Prints figures; asserts nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "db/migrate.h"
#include "db/pool.h"
#include "db/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace tavorin;

struct BenchDir {
  fs::path path;
  BenchDir() {
    path = fs::temp_directory_path() / ("tavorin-bench-" + std::to_string(::getpid()));
    fs::create_directories(path);
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

BenchDir& bench_dir() {
  static BenchDir d;
  return d;
}

void remove_db(const fs::path& p) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p.string() + suffix, ec);
}

db::PoolPtr open_pool(const fs::path& p) {
  db::PoolOptions o;
  o.path = p.string();
  return db::Pool::open(o);
}

// A migrated file, made once and shared by the benchmarks that need one.
const fs::path& migrated_file() {
  static const fs::path p = [] {
    auto path = bench_dir().path / "migrated.db";
    remove_db(path);
    auto pool = open_pool(path);
    db::run_schema_migrations(*pool);
    db::put_setting(*pool, "use_anaf_test_env", "1");
    pool->close();
    return path;
  }();
  return p;
}

void BM_ReadSetting(benchmark::State& state) {
  auto pool = open_pool(migrated_file());
  // Warm: the connection is open and the page cache holds the row.
  benchmark::DoNotOptimize(db::read_setting(*pool, "use_anaf_test_env"));
  for (auto _ : state) benchmark::DoNotOptimize(db::read_setting(*pool, "use_anaf_test_env"));
  pool->close();
}
BENCHMARK(BM_ReadSetting)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same read on a connection already held, without the pool's lending.
void BM_ReadSettingHeldConnection(benchmark::State& state) {
  auto pool = open_pool(migrated_file());
  {
    auto c = pool->acquire();
    benchmark::DoNotOptimize(db::read_setting(*c, "use_anaf_test_env"));
    for (auto _ : state) benchmark::DoNotOptimize(db::read_setting(*c, "use_anaf_test_env"));
  }
  pool->close();
}
BENCHMARK(BM_ReadSettingHeldConnection)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MigrateNewFile(benchmark::State& state) {
  const auto path = bench_dir().path / "fresh.db";
  for (auto _ : state) {
    state.PauseTiming();
    remove_db(path);
    state.ResumeTiming();
    auto pool = open_pool(path);
    db::run_schema_migrations(*pool);
    pool->close();
  }
  remove_db(path);
  state.counters["scripts"] = static_cast<double>(db::embedded_migrations().size());
}
BENCHMARK(BM_MigrateNewFile)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_OpenUpToDateFile(benchmark::State& state) {
  const auto& path = migrated_file();
  for (auto _ : state) {
    auto pool = open_pool(path);
    db::run_schema_migrations(*pool);
    pool->close();
  }
  state.counters["scripts"] = static_cast<double>(db::embedded_migrations().size());
}
BENCHMARK(BM_OpenUpToDateFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
