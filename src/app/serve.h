#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tavorin {

struct ServeOptions {
  std::optional<std::string> data_dir;
  int port = 28470;  // fixed by default so the page's origin, and its storage, survive a restart
  std::optional<std::string> token_file;
  bool test_hooks = false;
  bool print_token_url = false;  // started without arguments: show the URL to open
};

// Parses the command line; answers nullopt (after printing why) when it is wrong.
std::optional<ServeOptions> parse_command_line(const std::vector<std::string>& args, bool& desktop);

// Runs headless until SIGINT/SIGTERM or the page's process exit; answers the exit code.
int run_serve(const ServeOptions& o);

}  // namespace tavorin
