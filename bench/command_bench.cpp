// How fast a command gets through: in process, and over the loopback bridge.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "commands/registry.h"
#include "bridge/bridge.h"
#include "support/ids.h"

using namespace tavorin;

namespace {

struct Backend {
  // Each process gets a directory of its own through `new_id()`, so runs do not meet each other's
  // data.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavorin-bench-" + new_id());
  std::unique_ptr<App> app;
  std::unique_ptr<bridge::Bridge> bridge;
  std::string token = bridge::new_bridge_token();
  int port = 0;
  Backend() {
    AppConfig cfg;
    cfg.data_dir = dir;
    app = std::make_unique<App>(cfg);
    // The backend is initialised before the bridge starts, so no request can reach an App that is
    // not ready.
    initialize_backend(*app);
    bridge::BridgeOptions o;
    o.token = token;
    o.commands = &cmd::command_table();
    bridge = std::make_unique<bridge::Bridge>(*app, o);
    port = bridge->start();
  }
  ~Backend() {
    // The bridge refers to the App, so it goes first. The directory is removed last, once both
    // have let go of it.
    bridge.reset();
    app.reset();
    std::filesystem::remove_all(dir);
  }
};

Backend& backend() {
  static Backend b;
  return b;
}

void BM_InvokeGetAppInfo(benchmark::State& st) {
  // Fetching the backend before the loop leaves its one-time start-up out of the timing.
  auto& b = backend();
  const Json args = Json::object();
  for (auto _ : st) benchmark::DoNotOptimize(cmd::invoke(*b.app, "get_app_info", args));
}
BENCHMARK(BM_InvokeGetAppInfo)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BridgeRoundTrip(benchmark::State& st) {
  auto& b = backend();
  httplib::Client c("127.0.0.1", b.port);
  // With keep-alive the connection is reused from call to call, so the figure is the request's
  // cost and not that of a new TCP connection each time.
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);
  httplib::Headers h = {{"X-Tavorin-Token", b.token}};
  for (auto _ : st) {
    auto r = c.Post("/ipc/get_app_info", h, "{}", "application/json");
    if (!r || r->status != 200) st.SkipWithError("call failed");
  }
}
// Wall-clock time is used because the bridge's work happens outside this thread, whose CPU time
// would miss it.
BENCHMARK(BM_BridgeRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Calls per second from many keep-alive clients at once: each client keeps its
// connection for all its calls, as the page's fetches do.
void bridge_throughput(benchmark::State& st, int clients, int calls_each) {
  auto& b = backend();
  for (auto _ : st) {
    // A fresh count for each iteration; the threads hold it by reference, so they must be joined
    // before it is read or goes out of scope.
    std::atomic<int> ok{0};
    std::vector<std::thread> ts;
    for (int i = 0; i < clients; ++i)
      ts.emplace_back([&] {
        // One client per thread, made inside it, so connecting is part of the measured time.
        httplib::Client c("127.0.0.1", b.port);
        c.set_keep_alive(true);
        c.set_tcp_nodelay(true);
        c.set_read_timeout(60, 0);
        httplib::Headers h = {{"X-Tavorin-Token", b.token}};
        for (int k = 0; k < calls_each; ++k)
          if (auto r = c.Post("/ipc/get_app_info", h, "{}", "application/json"); r && r->status == 200) ++ok;
      });
    for (auto& t : ts) t.join();
    // One failed call is enough to reject the run: 8 clients with 500 calls each must give exactly
    // 4,000.
    if (ok != clients * calls_each) st.SkipWithError("calls failed");
    st.counters["calls"] = benchmark::Counter(ok, benchmark::Counter::kIsRate);
  }
}

void BM_BridgeThroughput8Clients(benchmark::State& st) { bridge_throughput(st, 8, 500); }
BENCHMARK(BM_BridgeThroughput8Clients)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BridgeThroughput200Clients(benchmark::State& st) { bridge_throughput(st, 200, 50); }
// Three iterations of 200 x 50 calls make 30,000 in total, with 200 connections open at once.
BENCHMARK(BM_BridgeThroughput200Clients)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
