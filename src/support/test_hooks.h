#pragma once
// Named pause points for crash tests. A write calls
//
//   test_hooks::pause_point("invoice.create.after_number");
//
// at a step worth stopping at. That costs one atomic read unless a test armed
// the name (only the bridge's --test-hooks routes do): then the writer blocks
// there, its transaction open, until the test releases it or kills the
// process.
#include <chrono>
#include <string>
#include <string_view>

namespace tavorin::test_hooks {

void pause_point(std::string_view name);

// Every call that reaches `name` from now on waits until `release(name)`.
void arm(const std::string& name);
// Waits until a call waits at `name` (true) or the time runs out (false).
bool wait_reached(const std::string& name, std::chrono::milliseconds timeout);
// Disarms `name` and lets its waiting calls go on; answers how many waited.
int release(const std::string& name);
// Disarms every name and lets every waiting call go on.
void release_all();

}  // namespace tavorin::test_hooks
