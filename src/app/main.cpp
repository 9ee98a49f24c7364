#include <cstdlib>
#include <string>
#include <vector>

#include "app/serve.h"
#include "desktop/desktop.h"
#include "support/allocator.h"

int main(int argc, char** argv) {
  tavorin::support::tune_allocator();
  std::vector<std::string> args(argv + 1, argv + argc);
  // A second start brings the running window back and ends; what else it was
  // given does not matter.
  if (tavorin::desktop::display_named() && tavorin::desktop::hand_over_to_running(args)) return 0;
  bool desktop = false;
  auto opts = tavorin::parse_command_line(args, desktop);
  if (!opts) return 2;
  if (desktop) {
    if (tavorin::desktop::display_named()) {
      if (auto code = tavorin::desktop::run_desktop(*opts)) std::_Exit(*code);
    }
    // No display to open the window on: serve the page and show the address
    // to open in a browser.
    opts->print_token_url = !opts->token_file.has_value();
  }
  // Leave the process without running static destructors while detached
  // threads (background work) may still run.
  std::_Exit(tavorin::run_serve(*opts));
}
