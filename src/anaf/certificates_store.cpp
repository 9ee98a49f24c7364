/*
 * Keeps the database record of each company's ANAF authorisation and lists it back. Reads share
 * one column list and one row mapper, so a query adds only its filter and order. The record writes
 * come in pairs: the connection overload demands an open transaction and does the work, the pool
 * overload opens one and delegates. Sign-in and refresh find their row through the key built by
 * keychain_ref_for. Revocation clears is_active, which a refresh respects and a new sign-in sets
 * again.
 */
#include "anaf/certificates_store.h"

#include "companies/companies.h"
#include "db/row.h"
#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::anaf {

namespace {

// read_row looks these columns up by name, so a column added or renamed here has to change there
// too. Callers append a clause that starts with its own space.
constexpr const char* kSelect =
    "SELECT id, company_id, keychain_ref, issued_at, expires_at, refreshable_until, is_active, last_refreshed_at, "
    "last_used_at, created_at, updated_at FROM certificates";

Certificate read_row(const db::NamedRow& r) {
  Certificate c;
  c.id = r.text("id");
  c.company_id = r.text("company_id");
  c.keychain_ref = r.text("keychain_ref");
  c.issued_at = r.integer("issued_at");
  c.expires_at = r.integer("expires_at");
  c.refreshable_until = r.integer("refreshable_until");
  c.is_active = r.flag("is_active");
  c.last_refreshed_at = r.opt_integer("last_refreshed_at");
  c.last_used_at = r.opt_integer("last_used_at");
  c.created_at = r.integer("created_at");
  c.updated_at = r.integer("updated_at");
  return c;
}

// One NamedRow serves the whole loop; read_row copies the values into a Certificate before the
// next step moves the statement on. No rows gives an empty vector.
std::vector<Certificate> read_all(db::Statement& st) {
  db::NamedRow row(st);
  std::vector<Certificate> out;
  while (st.step()) out.push_back(read_row(row));
  return out;
}

}  // namespace

Json certificate_json(const Certificate& c) {
  Json j = Json::object();
  j["id"] = c.id;
  j["companyId"] = c.company_id;
  j["keychainRef"] = c.keychain_ref;
  j["issuedAt"] = c.issued_at;
  j["expiresAt"] = c.expires_at;
  j["refreshableUntil"] = c.refreshable_until;
  j["isActive"] = c.is_active;
  j["lastRefreshedAt"] = db::json_or_null(c.last_refreshed_at);
  j["lastUsedAt"] = db::json_or_null(c.last_used_at);
  j["createdAt"] = c.created_at;
  j["updatedAt"] = c.updated_at;
  return j;
}

// This text is the conflict key of both inserts. With another format, a refresh would miss the
// rows already stored and insert a second one for the same company.
std::string keychain_ref_for(const std::string& company_id) { return "rovendra:" + company_id; }

std::vector<Certificate> list_company_certificates(db::Pool& pool, const std::string& company_id) {
  auto c = pool.acquire();
  // Times are whole seconds, so id settles the order of rows created in the same second.
  auto st = c->prepare(std::string(kSelect) + " WHERE company_id = ?1 ORDER BY created_at DESC, id DESC");
  st.bind(1, company_id);
  return read_all(st);
}

std::vector<Certificate> list_expiring_certificates(db::Pool& pool, std::int64_t days) {
  auto c = pool.acquire();
  auto st = c->prepare(std::string(kSelect) + " WHERE is_active = 1 AND expires_at < ?1 ORDER BY expires_at, id");
  // With days = 30 the bound is now + 2,592,000. The comparison is strict: a row expiring exactly
  // at the bound is left out, and days = 0 lists just those already expired.
  st.bind(1, now_unix() + days * 86400);
  return read_all(st);
}

void record_sign_in(db::Connection& c, const std::string& company_id, std::int64_t token_expires_at) {
  const std::int64_t now = now_unix();
  db::require_transaction(c, "record_sign_in");
  // On a repeated sign-in the existing row keeps its id, created_at and last_used_at, and the new
  // id bound here goes unused. Clearing last_refreshed_at marks an authorisation not refreshed
  // yet.
  auto st = c.prepare(
      "INSERT INTO certificates (id, company_id, keychain_ref, issued_at, expires_at, refreshable_until, is_active, "
      "last_refreshed_at, last_used_at, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, NULL, NULL, ?4, ?4) "
      "ON CONFLICT(keychain_ref) DO UPDATE SET issued_at = excluded.issued_at, expires_at = excluded.expires_at, "
      "refreshable_until = excluded.refreshable_until, is_active = 1, last_refreshed_at = NULL, "
      "updated_at = excluded.updated_at");
  st.bind(1, new_id()).bind(2, company_id).bind(3, keychain_ref_for(company_id));
  st.bind(4, now).bind(5, token_expires_at).bind(6, now + kRefreshableSecs);
  st.run();
}

void record_sign_in(db::Pool& pool, const std::string& company_id, std::int64_t token_expires_at) {
  db::with_transaction(pool, [&](db::Connection& c) { record_sign_in(c, company_id, token_expires_at); });
}

void record_refresh(db::Connection& c, const std::string& company_id, std::int64_t token_expires_at) {
  const std::int64_t now = now_unix();
  db::require_transaction(c, "record_refresh");
  // refreshable_until and issued_at stay as the sign-in set them, because a refresh extends the
  // token and not the year counted from the sign-in.
  auto st = c.prepare(
      "UPDATE certificates SET expires_at = ?2, last_refreshed_at = ?3, updated_at = ?3 "
      "WHERE keychain_ref = ?1 AND is_active = 1");
  st.bind(1, keychain_ref_for(company_id)).bind(2, token_expires_at).bind(3, now);
  // No row changed means that the company has none or that its row is inactive; the insert below
  // tells the two apart through the conflict clause.
  if (st.run() > 0) return;
  // Signed in before the rows were written: the refresh is the first record of
  // that authorisation. A revoked row stays revoked (the insert finds it and
  // does nothing).
  auto ins = c.prepare(
      "INSERT INTO certificates (id, company_id, keychain_ref, issued_at, expires_at, refreshable_until, is_active, "
      "last_refreshed_at, created_at, updated_at) "
      "SELECT ?1, ?2, ?3, ?4, ?5, ?6, 1, ?4, ?4, ?4 WHERE EXISTS (SELECT 1 FROM companies WHERE id = ?2) "
      "ON CONFLICT(keychain_ref) DO NOTHING");
  // The EXISTS test makes this a silent no-op for an id no company has. Here the refreshable year
  // counts from this refresh, the earliest moment known.
  ins.bind(1, new_id()).bind(2, company_id).bind(3, keychain_ref_for(company_id));
  ins.bind(4, now).bind(5, token_expires_at).bind(6, now + kRefreshableSecs);
  ins.run();
}

void record_refresh(db::Pool& pool, const std::string& company_id, std::int64_t token_expires_at) {
  db::with_transaction(pool, [&](db::Connection& c) { record_refresh(c, company_id, token_expires_at); });
}

// Rows already inactive match as well, so they count in the result and get a new updated_at.
int deactivate_company_certificates(db::Connection& c, const std::string& company_id) {
  db::require_transaction(c, "deactivate_company_certificates");
  auto st = c.prepare("UPDATE certificates SET is_active = 0, updated_at = ?2 WHERE company_id = ?1");
  st.bind(1, company_id).bind(2, now_unix());
  return st.run();
}

int deactivate_company_certificates(db::Pool& pool, const std::string& company_id) {
  return db::with_transaction(pool, [&](db::Connection& c) { return deactivate_company_certificates(c, company_id); });
}

// Runs in a transaction of its own, separate from the one the pool overload of
// deactivate_company_certificates opens.
void disable_company_spv(db::Pool& pool, const std::string& company_id) {
  db::with_transaction(pool, [&](db::Connection& c) { db::disable_company_spv(c, company_id, now_unix()); });
}

void enable_company_spv(db::Pool& pool, const std::string& company_id) {
  db::with_transaction(pool, [&](db::Connection& c) { db::enable_company_spv(c, company_id, now_unix()); });
}

}  // namespace tavorin::anaf
