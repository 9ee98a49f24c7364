#pragma once
// The OAuth client of the ANAF OAuth server: compiled-in defaults that five
// settings may override, and the client secret in the credential store.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/pool.h"

namespace tavorin::anaf {

inline constexpr const char* kDefaultClientId = "rovendra-desktop";
inline constexpr const char* kDefaultRedirectUri = "http://localhost:8787/callback";
inline constexpr std::uint16_t kDefaultCallbackPort = 8787;
inline constexpr const char* kSecretService = "com.merovan.rovendra.oauth_secret";
inline constexpr const char* kSecretAccount = "global";

struct OAuthConfig {
  std::string client_id = kDefaultClientId;
  std::string client_secret;
  std::string redirect_uri = kDefaultRedirectUri;
  std::string authorize_url;  // oauth_authorize_url() of the client (TAVORIN_ANAF_OAUTH_ROOT)
  std::string token_url;      // oauth_token_url()
  std::uint16_t callback_port = kDefaultCallbackPort;
};

// The defaults, nothing read.
OAuthConfig default_oauth_config();

// Built afresh at each call from the defaults, the settings and the secret.
// Never fails: an unreadable setting or secret keeps the default.
OAuthConfig oauth_config(db::Pool& pool);

// The stored client secret; none when there is none. Throws AppError Other with
// the credential store's text when it cannot be read.
std::optional<std::string> read_oauth_client_secret();

// https, and an authority that is anaf_domain() or one of its subdomains.
bool is_allowed_oauth_url(std::string_view url);
// http(s) on localhost, 127.0.0.1 or [::1].
bool is_loopback_redirect_uri(std::string_view uri);

}  // namespace tavorin::anaf
