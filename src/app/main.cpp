#include <cstdlib>
#include <string>
#include <vector>

#include "app/serve.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool desktop = false;
  auto opts = tavorin::parse_command_line(args, desktop);
  if (!opts) return 2;
  if (desktop) {
    // No desktop window is built into this program yet: serve the page and show
    // the address to open in a browser.
    opts->print_token_url = !opts->token_file.has_value();
  }
  // Leave the process without running static destructors while detached
  // threads (background work) may still run.
  std::_Exit(tavorin::run_serve(*opts));
}
