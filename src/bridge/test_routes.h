#pragma once
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace tavorin {
class App;
}

namespace tavorin::bridge {

// The routes of --test-hooks for crash tests and the background, behind the
// bridge's token check like everything else:
//   POST /test/pause {name}                    arms a pause point
//   POST /test/pause/wait {name, timeoutMs}    {"reached": bool} once a call waits there
//   GET  /test/pause/wait?name=…&timeoutMs=…   the same
//   POST /test/release {name}                  lets it go on ({} releases every one)
//   POST /test/task/run {name}                 one pass of a background task now
//   GET  /test/registry                        what registered itself
// and then the routes each domain registered, in the order of their names.
void add_test_routes(httplib::Server& svr, App& app);

// A domain adds its own --test-hooks routes from its own file, with one line
// at namespace scope, like a command family:
//
//   const bridge::TestRouteRegistrar kRoutes("anaf", add_anaf_test_routes);
//
// The bridge then needs to know nothing of the domains above it.
struct TestRouteRegistrar {
  TestRouteRegistrar(const char* name, void (*add)(httplib::Server&, App&));
};

struct TestRouteGroup {
  std::string name;
  void (*add)(httplib::Server&, App&);
};

// Every registered group, ordered by name.
std::vector<TestRouteGroup> registered_test_routes();

}  // namespace tavorin::bridge
