#pragma once
// What others read of a company's ANAF authorisation: the rows of
// `certificates` (the tokens stay in the credential store), for the expiry
// notice and the settings screen. The writes are anaf's own.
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

}  // namespace tavorin::anaf
