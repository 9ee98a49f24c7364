#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/serve.h"
#include "bridge/bridge.h"
#include "state/app.h"

namespace tavorin {

// The program as `serve` and the desktop window run it: the application
// handle and its bridge (not started yet), with a fresh token.
struct Program {
  std::unique_ptr<App> app;
  std::string token;
  std::unique_ptr<bridge::Bridge> bridge;
};

// Builds the program from the command line: the data folder, the embedded
// page and its CSP, every command, the test routes with --test-hooks. The
// desktop adds its window's part (dialogs, its own test hooks) in `extend`,
// which runs once the handle exists and before the bridge is built.
Program build_program(const ServeOptions& o,
                      const std::function<void(App&, bridge::BridgeOptions&)>& extend = {});

// Writes the bridge token to the file the command line named (mode 0600,
// whatever mode an existing file had); false when it cannot.
bool write_token_file(const std::string& path, const std::string& token);

}  // namespace tavorin
