#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/serve.h"

namespace tavorin::desktop {

// Whether the environment names a display (X11 or Wayland) to open the window on.
bool display_named();

// A start while the program already runs: hands over to it (its window comes
// back) and answers true. Only the data folder is read from the arguments,
// the rest are not looked at.
bool hand_over_to_running(const std::vector<std::string>& args);

// Runs the program in its own window (GTK 3 + WebKitGTK) with the tray until
// an exit is requested, and answers the exit code. A second start while one
// runs hands over to it and answers 0 at once. Answers none, having started
// nothing, when GTK cannot open the display: the caller then runs headless.
std::optional<int> run_desktop(const ServeOptions& o);

}  // namespace tavorin::desktop
