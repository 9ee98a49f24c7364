#pragma once
#include <optional>
#include <string>

namespace tavorin {

// What a program that restarts itself (after a restore) hands to the program
// it starts: the bridge's token and port, so that the page open in a browser
// or window reaches the new program at the same address with the token it
// already holds, and only has to sign in again.
struct RestartHandover {
  std::string token;
  int port = 0;
};

// Puts the token and port in an anonymous in-memory file the next program
// inherits, and names its descriptor in the environment: the token itself is
// never put in the environment. Called right before the exec.
void hand_over_for_restart(const RestartHandover& h);

// In the restarted program: what the one before handed over, once (the
// descriptor is closed and the name removed from the environment); nothing
// for a program started by a user, or when what was handed over is not a
// token and a port.
std::optional<RestartHandover> take_restart_handover();

}  // namespace tavorin
