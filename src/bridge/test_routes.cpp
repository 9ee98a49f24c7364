/*
 * Serves HTTP routes that let a test stop the program at named pause points, wait for one to be
 * reached, release it, run a background task's pass on demand and list what is registered.
 * Separately, it keeps a mutex-guarded list of route groups, which registrar objects fill from
 * their constructors. The handlers for pause points and tasks turn a bad argument into a 400 whose
 * body is the message as a JSON string. A group has to be registered before the routes are added
 * to the server, since the list is read at that moment.
 */
#include "bridge/test_routes.h"

#include <httplib.h>

#include <algorithm>
#include <mutex>

#include "commands/families.h"
#include "state/app.h"
#include "support/json_args.h"
#include "support/test_hooks.h"

namespace tavorin::bridge {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

void send(httplib::Response& res, int status, const Json& j) {
  res.status = status;
  res.set_content(compact(j), kJson);
}

// An empty body counts as {}, so a bare POST to /test/release reads as having no name and releases
// every pause point. Any other JSON that is not an object, such as [] or "x", throws and ends as a
// 400.
Json body_of(const httplib::Request& req) {
  if (req.body.empty()) return Json::object();
  auto j = args::parse_strict(req.body);
  if (!j.is_object()) throw args::DecodeError("the body must be a JSON object");
  return j;
}

constexpr std::int64_t kDefaultWaitMs = 10000;

// Blocks the calling handler for up to timeout_ms, at most ten minutes. The outcome is carried by
// `reached`, so a wait that ends with false still answers 200.
Json wait_for(const std::string& name, std::int64_t timeout_ms) {
  if (timeout_ms < 0 || timeout_ms > 600000) throw args::DecodeError("timeoutMs must be from 0 to 600000");
  Json out = Json::object();
  out["name"] = name;
  out["reached"] = test_hooks::wait_reached(name, std::chrono::milliseconds(timeout_ms));
  return out;
}

// The groups registered before main; read once start-up serves the bridge.
std::vector<TestRouteGroup>& groups() {
  // Built on first use: registrars in other source files run during static initialization, whose
  // order across files is unspecified, so a plain global vector might not exist yet.
  static std::vector<TestRouteGroup> g;
  return g;
}
std::mutex& groups_mutex() {
  static std::mutex m;
  return m;
}

}  // namespace

TestRouteRegistrar::TestRouteRegistrar(const char* name, void (*add)(httplib::Server&, App&)) {
  std::lock_guard lk(groups_mutex());
  groups().push_back({name, add});
}

std::vector<TestRouteGroup> registered_test_routes() {
  std::vector<TestRouteGroup> out;
  {
    // Held only for the copy, so sorting and the later calls to each group's `add` run without the
    // mutex.
    std::lock_guard lk(groups_mutex());
    out = groups();
  }
  // std::sort is not stable, so groups sharing a name come out in unspecified order.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

void add_test_routes(httplib::Server& svr, App& app) {
  svr.Post("/test/pause", [](const httplib::Request& req, httplib::Response& res) {
    try {
      const auto name = args::field<std::string>(body_of(req), "name");
      if (name.empty()) throw args::DecodeError("name must not be empty");
      test_hooks::arm(name);
      send(res, 200, Json{{"name", name}, {"armed", true}});
    } catch (const std::exception& e) {
      send(res, 400, Json(e.what()));
    }
  });
  svr.Post("/test/pause/wait", [](const httplib::Request& req, httplib::Response& res) {
    try {
      const auto j = body_of(req);
      send(res, 200,
           wait_for(args::field<std::string>(j, "name"),
                    args::field<std::optional<std::int64_t>>(j, "timeoutMs").value_or(kDefaultWaitMs)));
    } catch (const std::exception& e) {
      send(res, 400, Json(e.what()));
    }
  });
  svr.Get("/test/pause/wait", [](const httplib::Request& req, httplib::Response& res) {
    try {
      if (!req.has_param("name")) throw args::DecodeError("missing name");
      std::int64_t timeout = kDefaultWaitMs;
      // The query text is parsed as JSON, so timeoutMs=2500 becomes the number 2500 and meets the
      // same range check as in the POST form.
      if (req.has_param("timeoutMs")) timeout = args::decode<std::int64_t>(args::parse_strict(req.get_param_value("timeoutMs")));
      send(res, 200, wait_for(req.get_param_value("name"), timeout));
    } catch (const std::exception& e) {
      send(res, 400, Json(e.what()));
    }
  });
  svr.Post("/test/release", [](const httplib::Request& req, httplib::Response& res) {
    try {
      const auto name = args::field<std::optional<std::string>>(body_of(req), "name");
      // `released` differs in kind: with a name it is the result of release(), without one it is
      // the string "all".
      Json out = Json::object();
      if (name) {
        out["name"] = *name;
        out["released"] = test_hooks::release(*name);
      } else {
        test_hooks::release_all();
        out["released"] = "all";
      }
      send(res, 200, out);
    } catch (const std::exception& e) {
      send(res, 400, Json(e.what()));
    }
  });
  // Captures `app` by reference, so the App must outlive the server. Reading the name has its own
  // try block to keep a bad request (400) apart from a pass that throws (500).
  svr.Post("/test/task/run", [&app](const httplib::Request& req, httplib::Response& res) {
    std::string name;
    try {
      name = args::field<std::string>(body_of(req), "name");
    } catch (const std::exception& e) {
      send(res, 400, Json(e.what()));
      return;
    }
    // A copy: the pass runs without holding the program's lists.
    std::optional<hooks::BackgroundTask> task;
    if (const auto* t = app.hooks().find_task(name)) task = *t;
    // A task registered without a pass function answers 404 just like an unknown name; calling an
    // empty std::function would throw.
    if (!task || !task->pass) {
      send(res, 404, Json("no background task " + name));
      return;
    }
    try {
      // Keyed by task name and held for the whole pass, so a second request for the same task
      // waits for the first to finish.
      std::lock_guard one_at_a_time(hooks::pass_lock(name));
      const std::int64_t handled = task->pass(app);
      send(res, 200, Json{{"name", name}, {"handled", handled}});
    } catch (const std::exception& e) {
      send(res, 500, Json(e.what()));
    }
  });
  svr.Get("/test/registry", [&app](const httplib::Request&, httplib::Response& res) {
    Json families = Json::array();
    for (const auto& f : cmd::registered_families()) families.push_back(f.name);
    Json tasks = Json::array(), recoveries = Json::array(), sync = Json::array();
    for (const auto& t : app.hooks().tasks) tasks.push_back(t.name);
    for (const auto& r : app.hooks().recoveries) recoveries.push_back(r.name);
    for (const auto& s : app.hooks().sync) sync.push_back(s.name);
    Json out = Json::object();
    out["families"] = families;
    // Only the number of commands is reported, while the other entries are arrays of names.
    out["commands"] = cmd::command_table().size();
    out["tasks"] = tasks;
    out["recoveries"] = recoveries;
    out["syncContributors"] = sync;
    send(res, 200, out);
  });
  for (const auto& g : registered_test_routes()) g.add(svr, app);
}

}  // namespace tavorin::bridge
