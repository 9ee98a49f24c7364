#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/serve.h"
#include "desktop/desktop.h"
#include "state/app.h"
#include "support/allocator.h"

namespace {

// Ends the process with `code`; the restart code starts the same program
// again with the same arguments (a restored database is opened by a new
// process). An exec that fails ends with the code.
[[noreturn]] void finish(int code, char** argv) {
  if (code == tavorin::App::kRestartExitCode) ::execv("/proc/self/exe", argv);
  std::_Exit(code);
}

}  // namespace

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
      if (auto code = tavorin::desktop::run_desktop(*opts)) finish(*code, argv);
    }
    // No display to open the window on: serve the page and show the address
    // to open in a browser.
    opts->print_token_url = !opts->token_file.has_value();
  }
  // Leave the process without running static destructors while detached
  // threads (background work) may still run.
  finish(tavorin::run_serve(*opts), argv);
}
