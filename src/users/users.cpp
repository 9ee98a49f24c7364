#include "users/users.h"

#include <locale.h>

#include <cwctype>
#include <map>
#include <mutex>

#include "support/clock.h"
#include "support/text.h"

namespace tavorin::users {

namespace {

// Decodes the UTF-8 text into code points; a byte that is not part of valid
// UTF-8 is kept raw and written back unchanged.
struct Piece {
  char32_t cp;
  bool raw;
};

std::vector<Piece> decode(std::string_view s) {
  std::vector<Piece> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    char32_t cp = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    bool ok = n != 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!ok) {
      out.push_back({b0, true});
      ++i;
      continue;
    }
    out.push_back({cp, false});
    i += n;
  }
  return out;
}


locale_t unicode_locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

bool is_cased_letter(char32_t c, locale_t loc) {
  return loc && (iswlower_l(static_cast<wint_t>(c), loc) || iswupper_l(static_cast<wint_t>(c), loc));
}

std::string lower_full(std::string_view s) {
  const locale_t loc = unicode_locale();
  const auto cps = decode(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const auto& p = cps[i];
    if (p.raw) {
      out += static_cast<char>(p.cp);
      continue;
    }
    char32_t c = p.cp;
    if (c == 0x130) {  // capital I with dot above: "i" followed by the combining dot
      out += "i\xCC\x87";
      continue;
    }
    if (c == 0x3A3) {  // capital sigma: final form at the end of a word
      const bool after_letter = i > 0 && !cps[i - 1].raw && is_cased_letter(cps[i - 1].cp, loc);
      const bool before_letter = i + 1 < cps.size() && !cps[i + 1].raw && is_cased_letter(cps[i + 1].cp, loc);
      text::append_utf8(out, after_letter && !before_letter ? 0x3C2 : 0x3C3);
      continue;
    }
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    } else if (loc) {
      c = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc));
    }
    text::append_utf8(out, c);
  }
  return out;
}

// The signed-in user's name and role, kept next to the session (which holds
// only the id). Tied to the session object, so a later state never sees it.
struct Kept {
  std::weak_ptr<Session> session;
  SessionUser user;
};
std::mutex g_kept_mu;
std::map<const Session*, Kept> g_kept;

}  // namespace

std::string normalize_username(std::string_view typed) { return lower_full(text::trim(typed)); }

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
