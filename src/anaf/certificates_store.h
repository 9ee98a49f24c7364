#pragma once
// The rows of `certificates`: metadata of a company's ANAF authorisation (the
// tokens stay in the credential store). One row per company, keyed by
// keychain_ref "rovendra:<company id>": written at sign-in, moved forward at
// every refresh, deactivated by revocation.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"

namespace tavorin::anaf {

// How long a sign-in may be refreshed without a new one (the refresh token's life).
inline constexpr std::int64_t kRefreshableSecs = 365LL * 86400;

struct Certificate {
  std::string id;
  std::string company_id;
  std::string keychain_ref;
  std::int64_t issued_at = 0;
  std::int64_t expires_at = 0;
  std::int64_t refreshable_until = 0;
  bool is_active = true;
  std::optional<std::int64_t> last_refreshed_at;
  std::optional<std::int64_t> last_used_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

// {id, companyId, keychainRef, issuedAt, expiresAt, refreshableUntil, isActive,
//  lastRefreshedAt, lastUsedAt, createdAt, updatedAt}
Json certificate_json(const Certificate& c);

std::string keychain_ref_for(const std::string& company_id);

// All rows of the company, newest first. Throws db::Error.
std::vector<Certificate> list_company_certificates(db::Pool& pool, const std::string& company_id);

// Active rows that expire before now + days × 86400, earliest first (long
// expired ones included). Throws db::Error.
std::vector<Certificate> list_expiring_certificates(db::Pool& pool, std::int64_t days);

// A sign-in: the company's row active again, issued now, expiring with the
// token, refreshable for a year. Throws db::Error.
void record_sign_in(db::Pool& pool, const std::string& company_id, std::int64_t token_expires_at);
void record_sign_in(db::Connection& c, const std::string& company_id, std::int64_t token_expires_at);

// A refresh: expires_at and last_refreshed_at of the company's active row; a
// company signed in before rows were written gets its row now. Throws db::Error.
void record_refresh(db::Pool& pool, const std::string& company_id, std::int64_t token_expires_at);
void record_refresh(db::Connection& c, const std::string& company_id, std::int64_t token_expires_at);

// Every row of the company inactive; answers how many. Throws db::Error.
int deactivate_company_certificates(db::Pool& pool, const std::string& company_id);
int deactivate_company_certificates(db::Connection& c, const std::string& company_id);

// The company no longer connected to SPV (companies.spv_enabled = 0). Throws db::Error.
void disable_company_spv(db::Pool& pool, const std::string& company_id);

}  // namespace tavorin::anaf
