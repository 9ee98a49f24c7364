#pragma once
// The rows of `certificates`: metadata of a company's ANAF authorisation (the
// tokens stay in the credential store). One row per company, keyed by
// keychain_ref "rovendra:<company id>": written at sign-in, moved forward at
// every refresh, deactivated by revocation.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anaf/certificates.h"
#include "db/pool.h"

namespace tavorin::anaf {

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
// A company signed in to ANAF is one with SPV: its screens show it connected.
void enable_company_spv(db::Pool& pool, const std::string& company_id);

}  // namespace tavorin::anaf
