// The access-token lookup of every ANAF call when the stored token is still
// valid: one read of the meta entry, both counts and the chunks (here a token
// of three chunks in the memory credential store), no lock, no request.
// Prints figures; asserts nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "anaf/token_keychain.h"
#include "anaf/tokens.h"
#include "db/migrate.h"
#include "db/pool.h"
#include "platform/credentials.h"
#include "support/clock.h"

namespace {

using namespace tavorin;

void BM_ValidAccessToken(benchmark::State& state) {
  platform::set_credential_store(std::make_shared<platform::MemoryCredentialStore>());
  const auto dir = std::filesystem::temp_directory_path() / ("tavorin-token-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  db::PoolOptions o;
  o.path = (dir / "data.db").string();
  auto pool = db::Pool::open(o);
  db::run_schema_migrations(*pool);
  const std::string company = "01a27cb8-71f6-769e-8871-8fc512d9ce47";
  anaf::store_token_bundle({std::string(4500, 'a'), std::string(1200, 'r'), now_unix() + 86400}, company);
  std::mutex lock;
  for (auto _ : state) benchmark::DoNotOptimize(anaf::valid_access_token(*pool, lock, company));
  pool->close();
  std::filesystem::remove_all(dir);
  platform::set_credential_store(nullptr);
}
BENCHMARK(BM_ValidAccessToken)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
