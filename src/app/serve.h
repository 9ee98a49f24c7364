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
  // The program's clock this far ahead of the system's (behind when negative),
  // for the walks that run the whole program on a day of their own.
  std::optional<long long> clock_offset_ms;
  bool print_token_url = false;  // started without arguments: show the URL to open
};

// Parses the command line; answers nullopt (after printing why) when it is wrong.
std::optional<ServeOptions> parse_command_line(const std::vector<std::string>& args, bool& desktop);

// Runs headless until SIGINT/SIGTERM or the page's process exit; answers the exit code.
int run_serve(const ServeOptions& o);

}  // namespace tavorin
