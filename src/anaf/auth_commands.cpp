// The commands of a company's ANAF authorisation: the OAuth client secret, the
// browser sign-in, whether the company is signed in, sign-out, and the
// authorisation records.
#include "anaf/certificates_store.h"
#include "anaf/loopback.h"
#include "anaf/oauth_config.h"
#include "anaf/token_http.h"
#include "anaf/token_keychain.h"
#include "anaf/tokens.h"
#include "state/app.h"
#include "support/log.h"
#include "commands/families.h"
#include "companies/companies.h"
#include "platform/credentials.h"
#include "anaf/client.h"
#include "anaf/http.h"
#include "support/clock.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

using anaf::TokenBundle;

constexpr const char* kTarget = "rovendra_desktop_lib::commands::anaf";
constexpr auto kRevokeLimit = std::chrono::seconds(10);

Json anaf_has_oauth_client_secret(Ctx&) { return anaf::read_oauth_client_secret().has_value(); }

Json anaf_set_oauth_client_secret(Ctx&, std::string secret) {
  const std::string trimmed = text::trim(secret);
  auto store = platform::credential_store();
  if (trimmed.empty()) {
    try {
      store->remove(anaf::kSecretService, anaf::kSecretAccount);
    } catch (...) {
      // Nothing stored, or a store that cannot delete: either way no secret is kept by us.
    }
    return nullptr;
  }
  try {
    store->write(anaf::kSecretService, anaf::kSecretAccount, trimmed);
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
  return nullptr;
}

// Both commands: the company must exist, the flow runs, the bundle is kept and
// the authorisation record written. A failed sign-in leaves the old bundle.
void sign_in(Ctx& cx, AppState& state, const std::string& company_id) {
  db::load_company(*state.pool, company_id);  // NotFound for an id no company has
  const anaf::OAuthConfig config = anaf::oauth_config(*state.pool);
  TokenBundle bundle;
  try {
    bundle = anaf::run_authorization_flow(config, *cx.app.opener());
  } catch (const anaf::SignInError& e) {
    throw AppError::validation(e.what());
  }
  try {
    anaf::store_token_bundle(bundle, company_id);
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
  try {
    anaf::record_sign_in(*state.pool, company_id, bundle.expires_at);
    // Revoking the certificate turns it off; signing in is what turns it on.
    anaf::enable_company_spv(*state.pool, company_id);
  } catch (const std::exception& e) {
    // The company is signed in; only the record of it lags behind until the next refresh.
    log::warn(kTarget, "authorisation record not written at sign-in", {{"company_id", company_id}, {"err", e.what()}});
  }
}

Json anaf_authorize(Ctx& cx, AppState& state, std::string company_id) {
  sign_in(cx, state, company_id);
  Json payload = Json::object();
  payload["companyId"] = company_id;
  payload["success"] = true;
  cx.app.emit("oauth_completed", payload);
  return true;
}

Json anaf_refresh_certificate(Ctx& cx, AppState& state, std::string company_id) {
  sign_in(cx, state, company_id);
  return true;
}

Json anaf_is_authenticated(Ctx&, std::string company_id) {
  auto bundle = anaf::load_token_bundle(company_id);
  return bundle && bundle->expires_at > now_unix() + anaf::kTokenMarginSecs;
}

// Asks the OAuth server to forget a token; whatever it answers is dropped.
void revoke(const anaf::OAuthConfig& config, const std::string& body) {
  try {
    anaf::post_token_form(anaf::oauth_revoke_url(), anaf::basic_auth(config.client_id, config.client_secret), body,
                          kRevokeLimit);
  } catch (const std::exception& e) {
    log::info(kTarget, "ANAF revoke not confirmed", {{"err", e.what()}});
  }
}

Json anaf_logout(Ctx&, AppState& state, std::string company_id) {
  if (auto bundle = anaf::load_token_bundle(company_id)) {
    const anaf::OAuthConfig config = anaf::oauth_config(*state.pool);
    revoke(config, anaf::form_encode({{"token", bundle->access_token}}));
    // The refresh token outlives the access token by months: it is the one that matters.
    revoke(config, anaf::form_encode({{"token", bundle->refresh_token}, {"token_type_hint", "refresh_token"}}));
  }
  anaf::delete_token_bundle(company_id);
  return nullptr;
}

Json anaf_get_certificates(Ctx&, AppState& state, std::string company_id) {
  Json out = Json::array();
  for (const auto& c : anaf::list_company_certificates(*state.pool, company_id)) out.push_back(anaf::certificate_json(c));
  return out;
}

Json anaf_revoke_certificate(Ctx&, AppState& state, std::string company_id) {
  db::load_company(*state.pool, company_id);
  anaf::delete_token_bundle(company_id);
  anaf::deactivate_company_certificates(*state.pool, company_id);
  anaf::disable_company_spv(*state.pool, company_id);
  return nullptr;
}

}  // namespace

static void register_anaf_auth_commands(CommandTable& t) {
  t.add("anaf_has_oauth_client_secret", Mode::Async, anaf_has_oauth_client_secret, {});
  t.add("anaf_set_oauth_client_secret", Mode::Async, anaf_set_oauth_client_secret, {"secret"});
  t.add("anaf_authorize", Mode::Async, anaf_authorize, {"state", "companyId"});
  t.add("anaf_refresh_certificate", Mode::Async, anaf_refresh_certificate, {"state", "companyId"});
  t.add("anaf_is_authenticated", Mode::Async, anaf_is_authenticated, {"companyId"});
  t.add("anaf_logout", Mode::Async, anaf_logout, {"state", "companyId"});
  t.add("anaf_get_certificates", Mode::Async, anaf_get_certificates, {"state", "companyId"});
  t.add("anaf_revoke_certificate", Mode::Async, anaf_revoke_certificate, {"state", "companyId"});
}

const FamilyRegistrar kFamily("anaf_auth", register_anaf_auth_commands);

}  // namespace tavorin::cmd
