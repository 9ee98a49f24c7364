/*
 * Keeps the signed-in session as one snapshot that is filled, refreshed and cleared under a single
 * lock. start() fills it, check_and_touch() renews or expires it, and end() clears it.
 */
#include "state/session.h"

namespace tavorin {

std::uint8_t role_byte(std::string_view r) {
  if (r == "admin") return kRoleAdmin;
  if (r == "contabil") return kRoleContabil;
  if (r == "operator") return kRoleOperator;
  if (r == "viewer") return kRoleViewer;
  return kRoleNone;
}

void Session::start(std::uint8_t role, std::string user_id, std::int64_t now) {
  std::lock_guard lk(mu_);
  s_.role = role;
  s_.last_activity = now;
  s_.active = true;
  s_.user_id = std::move(user_id);
}

std::optional<std::string> Session::end() {
  std::lock_guard lk(mu_);
  // Taken before the reset below; empty when nobody was signed in.
  auto u = std::move(s_.user_id);
  s_ = Snapshot{};
  return u;
}

Session::Check Session::check_and_touch(std::int64_t now, std::int64_t timeout, std::uint8_t& role) {
  std::lock_guard lk(mu_);
  role = s_.role;
  if (!s_.active) return Check::Inactive;
  // Strictly greater: with timeout 900 and last activity 1000, 1900 is still active and 1901
  // expires. A last activity of 0 is exempt.
  if (s_.last_activity != 0 && now - s_.last_activity > timeout) {
    s_ = Snapshot{};
    role = kRoleNone;
    return Check::Expired;
  }
  s_.last_activity = now;
  return Check::Active;
}

Session::Snapshot Session::snapshot() const {
  std::lock_guard lk(mu_);
  return s_;
}

void Session::set_last_activity(std::int64_t t) {
  std::lock_guard lk(mu_);
  s_.last_activity = t;
}

}  // namespace tavorin
