#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin {

// Role bytes as stored in the session: 0 admin, 1 contabil, 2 operator, 3 viewer.
enum : std::uint8_t { kRoleAdmin = 0, kRoleContabil = 1, kRoleOperator = 2, kRoleViewer = 3, kRoleNone = 0xFF };
std::uint8_t role_byte(std::string_view role_text);

// The signed-in session. All four fields sit behind one lock, so an idle check
// and a sign-in running at the same moment cannot mix their writes (an expiry
// could otherwise leave the new user's id behind an ended session).
class Session {
 public:
  struct Snapshot {
    bool active = false;
    std::uint8_t role = kRoleNone;
    std::optional<std::string> user_id;
    std::int64_t last_activity = 0;
  };
  enum class Check { Inactive, Expired, Active };

  void start(std::uint8_t role, std::string user_id, std::int64_t now);
  // Ends the session by sign-out; answers the user that was signed in.
  std::optional<std::string> end();
  // The guard's idle check: expires an idle session (clearing its user), or
  // refreshes the activity time. `role` receives the role read in the same step.
  Check check_and_touch(std::int64_t now, std::int64_t timeout, std::uint8_t& role);
  Snapshot snapshot() const;
  // Tests move the activity time to reproduce idle sessions.
  void set_last_activity(std::int64_t t);

 private:
  mutable std::mutex mu_;
  Snapshot s_;
};

}  // namespace tavorin
