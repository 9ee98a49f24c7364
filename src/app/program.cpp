#include "app/program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/restart.h"
#include "commands/registry.h"
#include "platform/assets.h"

namespace tavorin {

Program build_program(const ServeOptions& o, const std::function<void(App&, bridge::BridgeOptions&)>& extend) {
  AppConfig cfg;
  if (o.data_dir) cfg.data_dir = *o.data_dir;
  Program p;
  p.app = std::make_unique<App>(cfg);
  bridge::BridgeOptions bo;
  bo.port = o.port;
  // A program started again by the one before it (after a restore) answers at
  // the same address with the same token: the page open on it goes on.
  if (auto handed = take_restart_handover()) {
    p.token = handed->token;
    bo.port = handed->port;
  } else {
    p.token = bridge::new_bridge_token();
  }
  bo.token = p.token;
  bo.test_hooks = o.test_hooks;
  bo.assets = &assets::embedded_assets();
  bo.csp_policy = assets::content_security_policy({});
  bo.commands = &cmd::command_table();
  if (extend) extend(*p.app, bo);
  p.bridge = std::make_unique<bridge::Bridge>(*p.app, std::move(bo));
  return p;
}

bool write_token_file(const std::string& path, const std::string& token) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  bool ok = ::write(fd, token.data(), token.size()) == static_cast<ssize_t>(token.size());
  ::close(fd);
  return ok;
}

}  // namespace tavorin
