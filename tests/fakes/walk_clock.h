#pragma once
// A fake started by a walk runs on the walk's clock: the walk passes how far
// its day is from the machine's in TAVORIN_CLOCK_OFFSET_MS, as it passes it to
// the program, so the messages, tokens and rates the fake dates agree with the
// program's day.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/clock.h"

namespace tavorin::fakes {

inline void use_walk_clock() {
  const char* v = std::getenv("TAVORIN_CLOCK_OFFSET_MS");
  if (!v || !*v) return;
  try {
    set_clock(std::make_shared<ShiftedClock>(std::chrono::milliseconds(std::stoll(v))));
  } catch (...) {
  }
}

}  // namespace tavorin::fakes
