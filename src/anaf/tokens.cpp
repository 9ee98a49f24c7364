/*
 * Gets company access tokens from the token endpoint and keeps them current. Both grants go
 * through post_to_token_endpoint and read_token_reply, and refresh_and_store saves refreshed
 * tokens before it touches the authorisation record. valid_access_token refreshes by expiry,
 * force_token_refresh by comparing the stored token with the rejected one. Both read the bundle
 * under the shared lock before refreshing, so a task that waited uses the tokens another one just
 * stored; refresh_company_tokens takes no lock and relies on its caller holding it.
 */
#include "anaf/tokens.h"

#include <nlohmann/json.hpp>

#include "anaf/certificates_store.h"
#include "anaf/token_http.h"
#include "support/log.h"
#include "error/app_error.h"
#include "anaf/http.h"
#include "anaf/reply_json.h"
#include "support/clock.h"

namespace tavorin::anaf {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::anaf::oauth";

std::string basic_auth(const OAuthConfig& c) { return anaf::basic_auth(c.client_id, c.client_secret); }

std::string form(std::vector<std::pair<std::string, std::string>> pairs) { return form_encode(pairs); }

// Only the sending sits in the try, so `failure` prefixes transport errors alone; texts thrown by
// read_token_reply reach the caller as they are.
TokenBundle post_to_token_endpoint(const OAuthConfig& config, const std::string& body, const char* failure) {
  HttpResponse reply;
  try {
    reply = post_token_form(config.token_url, basic_auth(config), body);
  } catch (const std::exception& e) {
    throw TokenError(std::string(failure) + e.what());
  }
  // Comes before the status is judged, so it also gets replies that read_token_reply then rejects.
  observe_tls_leaf(reply, config.token_url);
  return read_token_reply(static_cast<int>(reply.status), reply.body);
}

// Holding the lock: refresh, store, move the authorisation record.
TokenBundle refresh_and_store(db::Pool& pool, const std::string& company_id, const TokenBundle& current) {
  const OAuthConfig config = oauth_config(pool);
  TokenBundle fresh = refresh_access_token(config, current.refresh_token);
  // If this throws, the authorisation record keeps its old expiry, in step with the tokens still
  // stored.
  store_token_bundle(fresh, company_id);
  try {
    record_refresh(pool, company_id, fresh.expires_at);
  } catch (const std::exception& e) {
    // The tokens are stored; a record that lags behind is not worth failing the call.
    log::warn(kTarget, "authorisation record not updated after refresh", {{"company_id", company_id}, {"err", e.what()}});
  }
  return fresh;
}

}  // namespace

// With expires_at 1000 the token is still used at 939 (999 < 1000) and refreshed from 940 on (1000
// >= 1000).
bool token_needs_refresh(std::int64_t expires_at) { return now_unix() + kTokenMarginSecs >= expires_at; }

TokenBundle read_token_reply(int status, std::string_view body) {
  if (status < 200 || status > 299) {
    log::warn(kTarget, "ANAF token endpoint returned non-success", {{"status", std::to_string(status)}});
    std::optional<std::string> detail;
    // This parse only looks for a better message: "error_description" wins over "error", and a
    // body that is not JSON leaves the status alone in the text.
    try {
      auto j = nlohmann::json::parse(body);
      if (j.is_object()) {
        if (auto d = j.find("error_description"); d != j.end() && d->is_string())
          detail = d->get<std::string>();
        else if (auto e = j.find("error"); e != j.end() && e->is_string())
          detail = e->get<std::string>();
      }
    } catch (...) {
    }
    const std::string tail = ". Verificați că certificatul digital este instalat și activ în browser.";
    if (detail) throw TokenError("Autentificare ANAF eșuată (HTTP " + status_text(status) + "): " + *detail + tail);
    throw TokenError("Autentificare ANAF eșuată (HTTP " + status_text(status) + ")" + tail);
  }
  // Strict: a key twice (which one would hold the token?), text after the value or
  // an HTML page is no token reply.
  auto parsed = read_reply_json(body);
  if (!parsed) throw TokenError("Token JSON invalid: " + parsed.error());
  const auto& j = parsed.value();
  if (!j.is_object()) throw TokenError("Token JSON invalid: răspunsul nu este un obiect JSON");
  auto at = j.find("access_token");
  if (at == j.end() || !at->is_string()) throw TokenError("Câmp 'access_token' lipsește");
  auto rt = j.find("refresh_token");
  if (rt == j.end() || !rt->is_string()) throw TokenError("Câmp 'refresh_token' lipsește");
  std::int64_t expires_in = kDefaultExpiresIn;
  if (auto e = j.find("expires_in"); e != j.end() && e->is_number_integer()) {
    if (e->is_number_unsigned()) {
      // Above INT64_MAX the default of 3600 stays, since the signed get would change the value.
      if (e->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) expires_in = e->get<std::int64_t>();
    } else {
      expires_in = e->get<std::int64_t>();
    }
  }
  const std::int64_t now = now_unix();
  std::int64_t expires_at;
  // now + expires_in can pass INT64_MAX even when expires_in fits, and signed overflow is
  // undefined in C++; such a reply gets an expiry one hour ahead.
  if (__builtin_add_overflow(now, expires_in, &expires_at)) expires_at = now + kDefaultExpiresIn;
  return TokenBundle{at->get<std::string>(), rt->get<std::string>(), expires_at};
}

TokenBundle refresh_access_token(const OAuthConfig& config, const std::string& refresh_token) {
  return post_to_token_endpoint(config, form({{"grant_type", "refresh_token"}, {"refresh_token", refresh_token}}),
                                "Token refresh request eșuat: ");
}

TokenBundle exchange_authorization_code(const OAuthConfig& config, const std::string& code,
                                        const std::string& code_verifier) {
  return post_to_token_endpoint(config,
                                form({{"grant_type", "authorization_code"},
                                      {"code", code},
                                      {"redirect_uri", config.redirect_uri},
                                      {"code_verifier", code_verifier}}),
                                "Token exchange request eșuat: ");
}

std::string valid_access_token(db::Pool& pool, std::mutex& lock, const std::string& company_id) {
  auto bundle = load_token_bundle(company_id);
  if (!bundle) throw AppError::other("Autentificați-vă la ANAF mai întâi.");
  // The common case returns without the lock, so calls with a current token do not wait behind
  // another company's refresh.
  if (!token_needs_refresh(bundle->expires_at)) return bundle->access_token;

  std::lock_guard held(lock);
  bundle = load_token_bundle(company_id);
  if (!bundle) throw AppError::other("Autentificați-vă la ANAF mai întâi.");
  // Another task may have refreshed while this one waited.
  if (!token_needs_refresh(bundle->expires_at)) return bundle->access_token;
  try {
    return refresh_and_store(pool, company_id, *bundle).access_token;
  } catch (const std::exception& e) {
    // Both TokenError and TokenStoreError become AppError here, so callers handle one type; the
    // text is kept.
    throw AppError::other(e.what());
  }
}

// Locks the std::mutex itself, so the calling thread must not already hold it. The expiry is not
// looked at: if A was refused and B is stored, B comes back without a request; if A is still
// stored, it is refreshed.
std::string force_token_refresh(db::Pool& pool, std::mutex& lock, const std::string& company_id,
                                const std::string& rejected_token) {
  std::lock_guard held(lock);
  auto bundle = load_token_bundle(company_id);
  if (!bundle) throw TokenError("Nu există token pentru compania " + company_id);
  // Already replaced by another task: retry with that one.
  if (bundle->access_token != rejected_token) return bundle->access_token;
  try {
    return refresh_and_store(pool, company_id, *bundle).access_token;
  } catch (const TokenStoreError& e) {
    // Only the store's error is reworded; a TokenError from the refresh passes through unchanged.
    throw TokenError(std::string("Keychain save eșuat: ") + e.what());
  }
}

std::optional<std::string> token_after_refusal(db::Pool& pool, std::mutex& lock, const std::string& company_id,
                                               const std::string& rejected_token, std::string_view log_target) {
  try {
    return force_token_refresh(pool, lock, company_id, rejected_token);
  } catch (const std::exception& e) {
    log::warn(log_target, "Token refresh after 401 failed", {{"company_id", company_id}, {"error", e.what()}});
    return std::nullopt;
  }
}

TokenBundle refresh_company_tokens(db::Pool& pool, const std::string& company_id, const TokenBundle& current) {
  return refresh_and_store(pool, company_id, current);
}

}  // namespace tavorin::anaf
