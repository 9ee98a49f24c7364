#pragma once
#include "state/app.h"

namespace httplib {
class Server;
}

namespace tavorin::platform {

// The routes of --test-hooks for crash tests and the background, behind the
// bridge's token check like everything else:
//   POST /test/pause {name}                    arms a pause point
//   POST /test/pause/wait {name, timeoutMs}    {"reached": bool} once a call waits there
//   GET  /test/pause/wait?name=…&timeoutMs=…   the same
//   POST /test/release {name}                  lets it go on ({} releases every one)
//   POST /test/task/run {name}                 one pass of a background task now
//   GET  /test/registry                        what registered itself
void add_test_routes(httplib::Server& svr, App& app);

}  // namespace tavorin::platform
