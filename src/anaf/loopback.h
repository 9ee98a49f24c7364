#pragma once
// The browser sign-in of a company: authorization code with PKCE (S256), the
// redirect caught by a one-shot listener on 127.0.0.1, the code exchanged at
// the token endpoint.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "anaf/oauth_config.h"
#include "anaf/token_keychain.h"
#include "platform/opener.h"

namespace tavorin::anaf {

// A sign-in that did not end with tokens; what() is the Romanian text shown.
class SignInError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::chrono::seconds kSignInDeadline{120};
inline constexpr std::chrono::seconds kCallbackReadTimeout{10};
// Longer request lines, headers or bodies are answered and dropped.
inline constexpr std::size_t kCallbackMaxRequest = 8192;

// The pages the listener answers with (bodies of 112, 81, 65 and 63 bytes).
extern const char* const kCallbackOkPage;
extern const char* const kCallbackStatePage;
extern const char* const kCallbackBadRequestPage;
extern const char* const kCallbackNotFoundPage;

// 2n lower-case hex digits of n random bytes.
std::string random_hex(std::size_t n);
// base64url without padding of SHA-256(verifier): 43 characters.
std::string code_challenge(std::string_view verifier);
// Every byte but ASCII letters, digits and !'()*-./:_~ as %XX (upper-case hex).
std::string encode_query_value(std::string_view s);
// authorize_url?response_type=code&client_id=…&redirect_uri=…&scope=&code_challenge=…
// &code_challenge_method=S256&state=…, client id and redirect URI encoded.
std::string authorize_url_for(const OAuthConfig& config, std::string_view challenge, std::string_view state);

// One query parameter of a request target ("/callback?code=a%2Bb&state=x"):
// the first piece "name=…" of the query; "+" is a blank and %XX a byte, so
// percent-encoded UTF-8 comes back as the same characters. None when absent.
std::optional<std::string> callback_query_param(std::string_view target, std::string_view name);

// The whole sign-in up to the tokens (not stored here). Opens the authorize URL
// through `opener`, waits at most kSignInDeadline on the program's clock.
// Throws SignInError.
TokenBundle run_authorization_flow(const OAuthConfig& config, platform::Opener& opener);

}  // namespace tavorin::anaf
