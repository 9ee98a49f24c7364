#include "contacts/contacts_store.h"

#include "db/sqlite.h"
#include "support/clock.h"
#include "support/fiscal_code.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::db {

ContactTypeWord ContactTypeWord::decode(const Json& v) {
  auto w = args::decode<std::string>(v);
  if (w != "CUSTOMER" && w != "SUPPLIER" && w != "BOTH")
    throw args::DecodeError("unknown variant `" + w + "`, expected one of `CUSTOMER`, `SUPPLIER`, `BOTH`");
  return {std::move(w)};
}

CreateContactInput CreateContactInput::decode(const Json& v) {
  args::expect_object(v, "CreateContactInput");
  CreateContactInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.contact_type = args::field<ContactTypeWord>(v, "contactType");
  in.legal_name = args::field<std::string>(v, "legalName");
  read_optional_contact_fields(v, in);
  return in;
}

namespace {

bool digits_2_to_10(std::string_view k) {
  if (k.size() < 2 || k.size() > 10) return false;
  for (char c : k)
    if (c < '0' || c > '9') return false;
  return true;
}

bool romania(const std::optional<std::string>& country) {
  if (!country) return true;
  const std::string t = text::trim(*country);
  return t.size() == 2 && (t[0] == 'r' || t[0] == 'R') && (t[1] == 'o' || t[1] == 'O');
}

}  // namespace

std::optional<std::string> find_contact_by_match_key(Connection& c, std::string_view company_id,
                                                     std::string_view key, std::string_view except_id) {
  {
    auto st = c.cached("SELECT id FROM contacts WHERE company_id = ?1 AND cui_key = ?2 AND id != ?3 LIMIT 1");
    st.bind(1, company_id).bind(2, key).bind(3, except_id);
    if (st.step()) return st.get_text(0);
  }
  auto st = c.cached("SELECT id, cui FROM contacts WHERE company_id = ?1 AND cui_key IS NULL AND cui IS NOT NULL");
  st.bind(1, company_id);
  while (st.step()) {
    std::string id = st.get_text(0);
    if (id == except_id) continue;
    if (fiscal::cui_match_key(st.get_text(1)) == key) return id;
  }
  return std::nullopt;
}

std::optional<std::string> stored_cui_key(const std::optional<std::string>& cui) {
  if (!cui) return std::nullopt;
  std::string key = fiscal::cui_match_key(*cui);
  if (key.empty()) return std::nullopt;
  return key;
}

bool is_duplicate_code_violation(const Error& e) {
  return e.code() == SQLITE_CONSTRAINT_UNIQUE && std::string_view(e.what()).find("contacts.cui_key") != std::string_view::npos;
}

Contact insert_contact(Pool& pool, CreateContactInput in) {
  const std::optional<std::string> key =
      in.cui ? std::optional<std::string>(fiscal::cui_match_key(*in.cui)) : std::nullopt;
  const bool checked = key && !key->empty();
  auto conn = pool.acquire();
  Transaction tx(*conn);
  if (checked) {
    const Company company = load_company(*conn, in.company_id);
    if (fiscal::cui_match_key(company.cui) == *key) throw AppError::validation(kOwnCompanyContact);
    if (!in.is_individual.value_or(false) && romania(in.country) && digits_2_to_10(*key))
      fiscal::validate_cui(*in.cui);
    if (find_contact_by_match_key(*conn, in.company_id, *key)) throw AppError::validation(kDuplicateContact);
  }
  std::optional<std::string> stored_cui;
  if (in.cui) {
    std::string t = text::trim(*in.cui);
    if (!t.empty()) stored_cui = std::move(t);
  }
  const std::string id = new_id();
  const std::int64_t now = now_unix();
  auto insert = conn->cached(
      "INSERT INTO contacts (id, company_id, contact_type, cui, legal_name, vat_payer, is_individual, cash_vat, "
      "address, city, county, country, email, phone, currency, iban, bank_name, swift, payment_term_days, "
      "created_at, updated_at, cui_key) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
      "?16, ?17, ?18, ?19, ?20, ?20, ?21)");
  insert.bind(1, id)
      .bind(2, in.company_id)
      .bind(3, in.contact_type.word)
      .bind(4, stored_cui)
      .bind(5, in.legal_name)
      .bind(6, static_cast<std::int64_t>(in.vat_payer.value_or(false)))
      .bind(7, static_cast<std::int64_t>(in.is_individual.value_or(false)))
      .bind(8, static_cast<std::int64_t>(in.cash_vat.value_or(false)))
      .bind(9, in.address)
      .bind(10, in.city)
      .bind(11, in.county)
      .bind(12, in.country.value_or("RO"))
      .bind(13, in.email)
      .bind(14, in.phone)
      .bind(15, in.currency)
      .bind(16, in.iban)
      .bind(17, in.bank_name)
      .bind(18, in.swift)
      .bind(19, in.payment_term_days)
      .bind(20, now)
      .bind(21, checked ? key : std::optional<std::string>());
  try {
    insert.run();
  } catch (const Error& e) {
    if (is_duplicate_code_violation(e)) throw AppError::validation(kDuplicateContact);
    throw;
  }
  tx.commit();
  return load_contact(*conn, id, in.company_id);
}

}  // namespace tavorin::db
