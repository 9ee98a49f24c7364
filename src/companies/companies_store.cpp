/*
 * Runs the SQL behind the company record. Full reads share one column list and pass each row
 * through read_company_row. Writes on a Connection first call require_transaction, so the caller
 * owns the commit and can group several of them. The Pool forms take a connection themselves, and
 * the one that writes also opens and commits its own transaction.
 */
#include "companies/companies_store.h"

#include "support/fiscal_code.h"

namespace tavorin::db {

namespace {

// The one column list of every full company read.
constexpr std::string_view kCompanySelect =
    "SELECT id, cui, legal_name, trade_name, registry_number, vat_payer, cash_vat, address, city, county, "
    "postal_code, country, email, phone, iban, bank_name, is_active, spv_enabled, tax_regime, invoice_series, "
    "last_invoice_number, logo_path, created_at, updated_at, legal_rep_last_name, legal_rep_first_name, "
    "legal_rep_function, caen_code, special_vat_code FROM companies";

// Flags are stored as 0 or 1, which tests such as is_active = 1 in the queries rely on.
std::int64_t b(bool v) { return v ? 1 : 0; }

// Both statements of a creation take the same numbered fields: ?1 id, ?2..?15
// the company's data, ?16 the time, ?17 the tax regime (and ?18 the code of a
// new row).
Statement& bind_creation_fields(Statement& st, const Company& co, std::int64_t at) {
  // ?18 is left to the insert, since the revival's statement has no such parameter; the returned
  // reference lets the caller chain it.
  return st.bind(1, co.id)
      .bind(2, co.legal_name)
      .bind(3, co.trade_name)
      .bind(4, co.registry_number)
      .bind(5, b(co.vat_payer))
      .bind(6, co.address)
      .bind(7, co.city)
      .bind(8, co.county)
      .bind(9, co.postal_code)
      .bind(10, co.country)
      .bind(11, co.email)
      .bind(12, co.phone)
      .bind(13, co.iban)
      .bind(14, co.bank_name)
      .bind(15, co.invoice_series)
      .bind(16, at)
      .bind(17, co.tax_regime);
}

}  // namespace

std::vector<Company> list_active_companies(Connection& conn) {
  auto st = conn.prepare(std::string(kCompanySelect) + " WHERE is_active = 1 ORDER BY legal_name, id");
  NamedRow row(st);
  std::vector<Company> out;
  while (st.step()) out.push_back(read_company_row(row));
  return out;
}

std::vector<Company> list_active_companies(Pool& pool) {
  auto c = pool.acquire();
  return list_active_companies(*c);
}

// There is no filter on is_active. On the caller's connection it also sees that transaction's
// uncommitted writes, which create_company uses to reload a company before the commit.
Company load_company(Connection& conn, std::string_view company_id) {
  // Prepared once per connection: every partner written checks the company's own code.
  static const std::string sql = std::string(kCompanySelect) + " WHERE id = ?1";
  auto st = conn.cached(sql);
  st.bind(1, company_id);
  if (!st.step()) throw AppError::not_found();
  return read_company_row(st);
}

Company load_company(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return load_company(*c, company_id);
}

// Repeats the filter and order of list_active_companies, so a change to either belongs in both.
std::vector<std::string> list_active_company_ids(Pool& pool) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT id FROM companies WHERE is_active = 1 ORDER BY legal_name, id");
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

// The key is derived from the stored code by cui_match_key, so the comparison is made in C++ and
// the scan stops at the first match. Inactive rows are included: create_company needs them to tell
// a conflict from a company to bring back.
std::optional<Company> find_company_by_cui_key(Connection& c, std::string_view key) {
  auto st = c.prepare(std::string(kCompanySelect));
  NamedRow row(st);
  while (st.step()) {
    Company co = read_company_row(row);
    if (fiscal::cui_match_key(co.cui) == key) return co;
  }
  return std::nullopt;
}

// Columns not named here, such as cash_vat, is_active and last_invoice_number, take the table's
// defaults whatever `co` holds. ?16 appears twice, so both times start equal.
void insert_company_row(Connection& c, const Company& co, std::int64_t at) {
  require_transaction(c, "insert_company_row");
  auto st = c.prepare(
      "INSERT INTO companies (id, cui, legal_name, trade_name, registry_number, vat_payer, address, city, "
      "county, postal_code, country, email, phone, iban, bank_name, invoice_series, tax_regime, created_at, "
      "updated_at) VALUES (?1, ?18, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?17, ?16, "
      "?16)");
  bind_creation_fields(st, co, at).bind(18, co.cui).run();
}

// The code, invoice counter, cash-VAT and SPV flags, logo and creation time are not in the SET
// list and keep their old values.
void revive_company_row(Connection& c, const Company& co, std::int64_t at) {
  require_transaction(c, "revive_company_row");
  auto st = c.prepare(
      "UPDATE companies SET legal_name = ?2, trade_name = ?3, registry_number = ?4, vat_payer = ?5, "
      "address = ?6, city = ?7, county = ?8, postal_code = ?9, country = ?10, email = ?11, phone = ?12, "
      "iban = ?13, bank_name = ?14, invoice_series = ?15, is_active = 1, updated_at = ?16, tax_regime = ?17 "
      "WHERE id = ?1");
  bind_creation_fields(st, co, at).run();
}

// From ?15 on the numbers differ from bind_creation_fields: ?15 is is_active here and the invoice
// series there. The whole card is overwritten, so `co` must start from the loaded row, as in
// update_company.
void update_company_row(Connection& c, const Company& co, std::int64_t at) {
  require_transaction(c, "update_company_row");
  c.prepare(
       "UPDATE companies SET legal_name = ?2, trade_name = ?3, registry_number = ?4, vat_payer = ?5, "
       "address = ?6, city = ?7, county = ?8, postal_code = ?9, country = ?10, email = ?11, phone = ?12, "
       "iban = ?13, bank_name = ?14, is_active = ?15, spv_enabled = ?16, invoice_series = ?17, logo_path = ?18, "
       "updated_at = ?19, cash_vat = ?20, tax_regime = ?21, legal_rep_last_name = ?22, legal_rep_first_name = ?23, "
       "legal_rep_function = ?24, caen_code = ?25, special_vat_code = ?26 WHERE id = ?1")
      .bind(1, co.id)
      .bind(2, co.legal_name)
      .bind(3, co.trade_name)
      .bind(4, co.registry_number)
      .bind(5, b(co.vat_payer))
      .bind(6, co.address)
      .bind(7, co.city)
      .bind(8, co.county)
      .bind(9, co.postal_code)
      .bind(10, co.country)
      .bind(11, co.email)
      .bind(12, co.phone)
      .bind(13, co.iban)
      .bind(14, co.bank_name)
      .bind(15, b(co.is_active))
      .bind(16, b(co.spv_enabled))
      .bind(17, co.invoice_series)
      .bind(18, co.logo_path)
      .bind(19, at)
      .bind(20, b(co.cash_vat))
      .bind(21, co.tax_regime)
      .bind(22, co.legal_rep_last_name)
      .bind(23, co.legal_rep_first_name)
      .bind(24, co.legal_rep_function)
      .bind(25, co.caen_code)
      .bind(26, b(co.special_vat_code))
      .run();
}

// Leaves updated_at alone, as the insert or revival before it has already set it.
void set_company_profile(Connection& c, const Company& co) {
  require_transaction(c, "set_company_profile");
  c.prepare(
       "UPDATE companies SET legal_rep_last_name = ?2, legal_rep_first_name = ?3, legal_rep_function = ?4, "
       "caen_code = ?5 WHERE id = ?1")
      .bind(1, co.id)
      .bind(2, co.legal_rep_last_name)
      .bind(3, co.legal_rep_first_name)
      .bind(4, co.legal_rep_function)
      .bind(5, co.caen_code)
      .run();
}

void set_last_invoice_number(Connection& c, std::string_view company_id, std::int64_t last) {
  require_transaction(c, "set_last_invoice_number");
  c.prepare("UPDATE companies SET last_invoice_number = ?2 WHERE id = ?1").bind(1, company_id).bind(2, last).run();
}

// An inactive company still matches the id, so deactivating it again counts 1 row and moves
// updated_at.
int deactivate_company(Connection& c, std::string_view company_id, std::int64_t at) {
  require_transaction(c, "deactivate_company");
  return c.prepare("UPDATE companies SET is_active = 0, updated_at = ?2 WHERE id = ?1")
      .bind(1, company_id)
      .bind(2, at)
      .run();
}

void disable_company_spv(Connection& c, std::string_view company_id, std::int64_t at) {
  require_transaction(c, "disable_company_spv");
  c.prepare("UPDATE companies SET spv_enabled = 0, updated_at = ?2 WHERE id = ?1").bind(1, company_id).bind(2, at).run();
}

// The spv_enabled = 0 test makes a repeat do nothing, so updated_at keeps the time of the real
// switch; disable_company_spv stamps the time on a repeat too.
void enable_company_spv(Connection& c, std::string_view company_id, std::int64_t at) {
  require_transaction(c, "enable_company_spv");
  c.prepare("UPDATE companies SET spv_enabled = 1, updated_at = ?2 WHERE id = ?1 AND spv_enabled = 0")
      .bind(1, company_id)
      .bind(2, at)
      .run();
}

int deactivate_company(Pool& pool, std::string_view company_id, std::int64_t at) {
  auto c = pool.acquire_for_write();
  Transaction tx(*c);
  const int n = deactivate_company(*c, company_id, at);
  tx.commit();
  return n;
}

// An empty optional is an unknown company, while 0 is a known one whose next number is 1.
std::optional<std::int64_t> last_invoice_number(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT last_invoice_number FROM companies WHERE id = ?1");
  st.bind(1, company_id);
  if (!st.step()) return std::nullopt;
  return st.get_int(0);
}

}  // namespace tavorin::db
