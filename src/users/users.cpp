#include "users/users.h"

#include <map>
#include <mutex>

#include "support/clock.h"
#include "support/text.h"

namespace tavorin::users {

namespace {

// The signed-in user's name and role, kept next to the session (which holds
// only the id). Tied to the session object, so a later state never sees it.
struct Kept {
  std::weak_ptr<Session> session;
  SessionUser user;
};
std::mutex g_kept_mu;
std::map<const Session*, Kept> g_kept;

}  // namespace

std::string normalize_username(std::string_view typed) { return text::lower(text::trim(typed)); }

bool is_valid_role(std::string_view r) {
  return r == "admin" || r == "contabil" || r == "operator" || r == "viewer";
}

std::string role_text(std::uint8_t b) {
  switch (b) {
    case kRoleAdmin: return "admin";
    case kRoleContabil: return "contabil";
    case kRoleOperator: return "operator";
    case kRoleViewer: return "viewer";
    default: return "";
  }
}

Json SessionUser::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["username"] = username;
  j["role"] = role;
  return j;
}

void start_session(AppState& state, const SessionUser& user) {
  {
    std::lock_guard lk(g_kept_mu);
    std::erase_if(g_kept, [](const auto& e) { return e.second.session.expired(); });
    g_kept[state.session.get()] = Kept{state.session, user};
  }
  state.session->start(role_byte(user.role), user.id, now_unix());
}

std::optional<SessionUser> end_session(AppState& state) {
  auto was = current_session_user(state);
  state.session->end();
  std::lock_guard lk(g_kept_mu);
  g_kept.erase(state.session.get());
  return was;
}

std::optional<SessionUser> current_session_user(AppState& state) {
  const auto snap = state.session->snapshot();
  std::optional<SessionUser> kept;
  {
    std::lock_guard lk(g_kept_mu);
    auto it = g_kept.find(state.session.get());
    if (it != g_kept.end() && it->second.session.lock() == state.session) kept = it->second.user;
  }
  // An idle expiry empties the session's id but the user stays on record
  // until the next sign-in or sign-out.
  if (!snap.user_id) return kept;
  SessionUser u{*snap.user_id, "", role_text(snap.role)};
  bool found = false;
  if (kept && kept->id == u.id) {
    u = *kept;
    found = true;
  }
  if (!found && state.pool) {
    // A session put in place without the sign-in commands: the name comes
    // from the account, the role from the session.
    try {
      auto c = state.pool->acquire();
      if (auto name = find_username(*c, u.id)) u.username = std::move(*name);
    } catch (const std::exception&) {
    }
  }
  return u;
}

}  // namespace tavorin::users
