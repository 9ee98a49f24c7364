#pragma once
// Access tokens that are still valid, the refresh grant at the token endpoint,
// and the one lock that orders every read-refresh-store of every company.
//
// An access token is used while now + 60 s is earlier than its expiry. Callers
// of ANAF operations take `valid_access_token` before a call and, after
// "ANAF_UNAUTHORIZED", `force_token_refresh` once and repeat the call once.
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "anaf/oauth_config.h"
#include "anaf/token_keychain.h"
#include "db/pool.h"

namespace tavorin::anaf {

inline constexpr std::int64_t kTokenMarginSecs = 60;
inline constexpr std::int64_t kDefaultExpiresIn = 3600;

// A failure of the token endpoint or of storing its tokens; what() is the
// Romanian text callers pass on.
class TokenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// now (the program's clock) + 60 >= expires_at.
bool token_needs_refresh(std::int64_t expires_at);

// The token endpoint's reply read into a bundle (expires_at = now + expires_in,
// 3600 when that is missing or not a whole number). Throws TokenError with
// "Autentificare ANAF eșuată (HTTP 400 Bad Request): …", "Token JSON invalid: …",
// "Câmp 'access_token' lipsește", "Câmp 'refresh_token' lipsește".
TokenBundle read_token_reply(int status, std::string_view body);

// POST grant_type=refresh_token to config.token_url with Basic client_id:secret.
// Throws TokenError ("Token refresh request eșuat: …" or a read_token_reply text).
TokenBundle refresh_access_token(const OAuthConfig& config, const std::string& refresh_token);

// The sign-in's code exchange: POST grant_type=authorization_code, code,
// redirect_uri, code_verifier with Basic client_id:secret. Throws TokenError
// ("Token exchange request eșuat: …" or a read_token_reply text).
TokenBundle exchange_authorization_code(const OAuthConfig& config, const std::string& code,
                                        const std::string& code_verifier);

// The company's access token, refreshed under `lock` when it expires within
// 60 s (re-read under the lock first). Throws AppError Other:
// "Autentificați-vă la ANAF mai întâi." or the refresh's or store's text.
std::string valid_access_token(db::Pool& pool, std::mutex& lock, const std::string& company_id);

// After HTTP 401 with `rejected_token`: under `lock`, the stored token when it
// differs from the rejected one, otherwise a refresh even if the expiry lies
// ahead. Throws TokenError: "Nu există token pentru compania <id>", the
// refresh's text, or "Keychain save eșuat: …".
std::string force_token_refresh(db::Pool& pool, std::mutex& lock, const std::string& company_id,
                                const std::string& rejected_token);

// The same for a call about to be repeated once: a refresh that fails is
// logged under `log_target` ("Token refresh after 401 failed", with the company
// and the error) and answered with none, so the refused call's answer stands.
std::optional<std::string> token_after_refusal(db::Pool& pool, std::mutex& lock, const std::string& company_id,
                                               const std::string& rejected_token, std::string_view log_target);

// One refresh of a company's tokens, for a caller that already holds the lock
// and has re-read `current`: oauth_config, the refresh grant, the store, and
// the company's `certificates` row moved to the new expiry. Throws TokenError
// for the refresh and TokenStoreError for the store.
TokenBundle refresh_company_tokens(db::Pool& pool, const std::string& company_id, const TokenBundle& current);

}  // namespace tavorin::anaf
