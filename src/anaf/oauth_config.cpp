/*
 * Builds the OAuth configuration by laying stored settings and the stored client secret over the
 * defaults. oauth_config reads each setting through one helper that turns a failed read into none,
 * and checks URLs and the port before they replace anything. A rejected URL is logged and a
 * rejected port is dropped silently; in both cases the earlier value stays.
 */
#include "anaf/oauth_config.h"

#include "support/log.h"
#include "db/settings.h"
#include "error/app_error.h"
#include "platform/credentials.h"
#include "anaf/client.h"
#include "support/text.h"

namespace tavorin::anaf {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::anaf::oauth";

std::optional<std::string> setting(db::Pool& pool, const char* key) {
  try {
    auto v = db::read_setting(pool, key);
    if (!v) return std::nullopt;
    auto t = text::trim(*v);
    // A value of blanks only counts as not set, so clearing a field in the settings brings the
    // default back.
    if (t.empty()) return std::nullopt;
    return t;
  } catch (...) {
    return std::nullopt;
  }
}

// A decimal number without sign or with one "+", 1025 to 65535.
std::optional<std::uint16_t> callback_port(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // Five characters at most keep v at 99999 or below, so it cannot overflow before the range
  // check. "+8787" gives 8787, while "008787" is refused for its length.
  if (s.empty() || s.size() > 5) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v <= 1024 || v > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

}  // namespace

// The two URLs come from functions, not from member initialisers, so an OAuthConfig constructed
// directly has them empty.
OAuthConfig default_oauth_config() {
  OAuthConfig c;
  c.authorize_url = oauth_authorize_url();
  c.token_url = oauth_token_url();
  return c;
}

bool is_loopback_redirect_uri(std::string_view uri) {
  std::string_view rest;
  if (uri.starts_with("http://"))
    rest = uri.substr(7);
  else if (uri.starts_with("https://"))
    rest = uri.substr(8);
  else
    return false;
  // An IPv6 host contains colons, at which the general case below would cut it, so it is compared
  // up to its closing bracket.
  if (rest.starts_with("[")) {
    auto close = rest.find(']');
    return close != std::string_view::npos && rest.substr(0, close + 1) == "[::1]";
  }
  // Cutting at the first of these characters drops port and path, while "localhostx" stays whole
  // and is refused.
  auto end = rest.find_first_of("/?:#");
  auto host = rest.substr(0, end);
  return host == "localhost" || host == "127.0.0.1";
}

bool is_allowed_oauth_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (!url.starts_with(scheme) || url.size() <= scheme.size()) return false;
  auto rest = url.substr(scheme.size());
  // The authority keeps its port, if there is one, so a URL with an explicit port does not match
  // the domain.
  auto authority = rest.substr(0, rest.find_first_of("/?#"));
  const std::string domain = anaf_domain();
  if (authority == domain) return true;
  // The leading dot asks for a real subdomain: with the domain "abc.ro", "x.abc.ro" passes and
  // "xyabc.ro" does not.
  return authority.size() > domain.size() + 1 && authority.ends_with("." + domain);
}

std::optional<std::string> read_oauth_client_secret() {
  try {
    return platform::credential_store()->read(kSecretService, kSecretAccount);
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
}

OAuthConfig oauth_config(db::Pool& pool) {
  OAuthConfig c = default_oauth_config();
  if (auto v = setting(pool, "anaf_oauth_client_id")) c.client_id = *v;
  if (auto v = setting(pool, "anaf_oauth_redirect_uri")) {
    if (is_loopback_redirect_uri(*v))
      c.redirect_uri = *v;
    else
      log::warn(kTarget,
                "anaf_oauth_redirect_uri din setări nu este un loopback localhost valid "
                "(http(s)://localhost|127.0.0.1|[::1]) — se folosește URI-ul implicit",
                {{"uri", *v}});
  }
  if (auto v = setting(pool, "anaf_oauth_callback_port")) {
    if (auto port = callback_port(*v)) {
      c.callback_port = *port;
      if (c.redirect_uri == kDefaultRedirectUri)
        c.redirect_uri = "http://localhost:" + std::to_string(*port) + "/callback";
    }
  }
  const std::string domain = anaf_domain();
  if (auto v = setting(pool, "anaf_oauth_authorize_url")) {
    if (is_allowed_oauth_url(*v))
      c.authorize_url = *v;
    else
      log::warn(kTarget,
                "anaf_oauth_authorize_url din setări nu respectă allowlist-ul (https + *." + domain +
                    ") — se folosește URL-ul prod implicit",
                {{"url", *v}});
  }
  if (auto v = setting(pool, "anaf_oauth_token_url")) {
    if (is_allowed_oauth_url(*v))
      c.token_url = *v;
    else
      log::warn(kTarget,
                "anaf_oauth_token_url din setări nu respectă allowlist-ul (https + *." + domain +
                    ") — se folosește URL-ul prod implicit",
                {{"url", *v}});
  }
  try {
    if (auto s = read_oauth_client_secret()) c.client_secret = *s;
  } catch (...) {
    // An unreadable secret leaves the field empty; the sign-in says what is missing.
  }
  return c;
}

}  // namespace tavorin::anaf
