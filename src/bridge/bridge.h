#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "commands/registry.h"
#include "platform/assets.h"
#include "state/app.h"

namespace tavorin::bridge {

struct BridgeOptions {
  std::string host = "127.0.0.1";
  int port = 0;                // 0: any free port
  std::string token;           // 64 hex characters; required on every non-asset request
  bool test_hooks = false;     // /test/* endpoints for the end-to-end tests
  const assets::AssetTable* assets = nullptr;
  std::string csp_policy;
  const cmd::CommandTable* commands = nullptr;
  std::size_t max_body = 64u << 20;
  // Connections served at once, and connections waiting silent (see
  // ConnectionLimits).
  std::size_t max_connections = 4096;
  std::size_t max_silent = 1024;
  // The desktop window's dialogs, clipboard and theme; none when headless.
  std::shared_ptr<platform::DesktopUi> ui;
  // With test_hooks: POST /test/desktop/<what> goes here (the window's own
  // test hooks); none answers 404.
  std::function<std::optional<std::pair<int, Json>>(const std::string& what, const std::string& body)> desktop_test_hook;
};

// The local HTTP bridge between the page and the backend: embedded assets,
// POST /ipc/<command>, GET /events and POST /plugin/<name>/<command>.
class Bridge {
 public:
  Bridge(App& app, BridgeOptions opts);
  ~Bridge();
  // Binds and starts serving; answers the port. Throws when the port is taken.
  int start();
  void stop();
  int port() const { return port_; }
  std::string url() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

// A fresh 256-bit token as 64 lower-case hexadecimal characters.
std::string new_bridge_token();
bool token_equal(const std::string& a, const std::string& b);

}  // namespace tavorin::bridge
