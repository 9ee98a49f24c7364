#include "contacts/contacts_store.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "db/sqlite.h"
#include "support/json_text.h"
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

// Every column of `contacts`, in table order (write_contact_select_row reads
// them by position); each query appends its condition.
constexpr std::string_view kContactSelect =
    "SELECT id, company_id, contact_type, cui, legal_name, vat_payer, is_individual, cash_vat, address, city, "
    "county, country, email, phone, currency, iban, bank_name, swift, payment_term_days, created_at, updated_at, "
    "default_expense_account FROM contacts";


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

Contact insert_contact(Connection& c, const CreateContactInput& in) {
  require_transaction(c, "insert_contact");
  const std::optional<std::string> key =
      in.cui ? std::optional<std::string>(fiscal::cui_match_key(*in.cui)) : std::nullopt;
  const bool checked = key && !key->empty();
  Connection* conn = &c;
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
      "created_at, updated_at, cui_key, default_expense_account) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
      "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?20, ?21, ?22)");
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
      .bind(21, checked ? key : std::optional<std::string>())
      .bind(22, in.default_expense_account);
  try {
    insert.run();
  } catch (const Error& e) {
    if (is_duplicate_code_violation(e)) throw AppError::validation(kDuplicateContact);
    throw;
  }
  return load_contact(c, id, in.company_id);
}

Contact insert_contact(Pool& pool, CreateContactInput in) {
  auto c = pool.acquire();
  Transaction tx(*c);
  Contact stored = insert_contact(*c, in);
  tx.commit();
  return stored;
}

Contact load_contact(Connection& conn, std::string_view contact_id, std::string_view company_id) {
  // Prepared once per connection: an import reads back every partner it writes.
  static const std::string sql = std::string(kContactSelect) + " WHERE id = ?1 AND company_id = ?2";
  auto st = conn.cached(sql);
  st.bind(1, contact_id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  return read_contact_row(st);
}

Contact load_contact(Pool& pool, std::string_view contact_id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_contact(*c, contact_id, company_id);
}

// The callers refuse a call without a company, so the company is a plain
// equality here. A search walks the index on (company, name, code): the match
// reads the narrow index and only matching rows are fetched, in name order.
// The whole list reads the company's rows as stored and orders them here by
// the bytes of the name, as SQL's ORDER BY would: SQLite's sorter spills a
// large company's rows to temporary files, and the name index would fetch
// every row out of place. Rows are written as JSON text as they are read (a
// company may hold tens of thousands); the sort then moves slices of text.
std::string list_contacts_json(Pool& pool, std::string_view company_id, const std::optional<std::string>& search) {
  auto c = pool.acquire();
  auto st = search ? c->cached(std::string(kContactSelect) +
                               " WHERE company_id = ?1 AND (search_fold(legal_name) LIKE '%' || search_fold(?2) || '%' "
                               "OR cui LIKE '%' || ?2 || '%') ORDER BY legal_name")
                   : c->cached(std::string(kContactSelect) + " WHERE company_id = ?1");
  st.bind(1, company_id);
  if (search) st.bind(2, *search);

  // Rows go into blocks of about a megabyte, so a long list never copies what
  // it has written to grow; the answer is then put together at its exact size.
  constexpr std::size_t kBlock = 1 << 20;
  struct Row {
    std::size_t name_at, name_size;  // in `names`
    std::size_t block, at, size;     // in `blocks`
  };
  std::vector<std::string> blocks;
  std::string names;
  std::vector<Row> rows;
  std::size_t total = 2;  // the brackets
  while (st.step()) {
    if (blocks.empty() || blocks.back().size() > kBlock - kBlock / 16) {
      blocks.emplace_back();
      blocks.back().reserve(kBlock);
    }
    std::string& out = blocks.back();
    const std::size_t at = out.size();
    support::JsonText w(out);
    const std::string_view name = write_contact_select_row(st, w);
    rows.push_back({names.size(), name.size(), blocks.size() - 1, at, out.size() - at});
    total += out.size() - at + 1;
    if (!search) names.append(name);
  }
  if (!search) {
    const std::string_view all(names);
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
      return all.substr(a.name_at, a.name_size) < all.substr(b.name_at, b.name_size);
    });
  }
  std::string text;
  text.reserve(total);
  text.push_back('[');
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i) text.push_back(',');
    text.append(blocks[rows[i].block], rows[i].at, rows[i].size);
  }
  text.push_back(']');
  return text;
}


std::optional<std::string> stored_contact_key(Connection& c, std::string_view contact_id, std::string_view company_id) {
  auto st = c.cached("SELECT cui_key FROM contacts WHERE id = ?1 AND company_id = ?2");
  st.bind(1, contact_id).bind(2, company_id);
  if (st.step()) return st.opt_text(0);
  return std::nullopt;
}

bool contact_in_company(Connection& c, std::string_view contact_id, std::string_view company_id) {
  auto st = c.cached("SELECT 1 FROM contacts WHERE id = ?1 AND company_id = ?2");
  st.bind(1, contact_id).bind(2, company_id);
  return st.step();
}

void update_contact_row(Connection& c, const Contact& row, const std::optional<std::optional<std::string>>& key,
                        std::int64_t at) {
  require_transaction(c, "update_contact_row");
  auto update = c.cached(
      "UPDATE contacts SET contact_type = ?3, cui = ?4, legal_name = ?5, vat_payer = ?6, is_individual = ?7, "
      "cash_vat = ?8, address = ?9, city = ?10, county = ?11, country = ?12, email = ?13, phone = ?14, "
      "currency = ?15, iban = ?16, bank_name = ?17, swift = ?18, payment_term_days = ?19, updated_at = ?20, "
      "cui_key = CASE WHEN ?21 THEN ?22 ELSE cui_key END, default_expense_account = ?23 "
      "WHERE id = ?1 AND company_id = ?2");
  update.bind(1, row.id)
      .bind(2, row.company_id)
      .bind(3, row.contact_type)
      .bind(4, row.cui)
      .bind(5, row.legal_name)
      .bind(6, static_cast<std::int64_t>(row.vat_payer))
      .bind(7, static_cast<std::int64_t>(row.is_individual))
      .bind(8, static_cast<std::int64_t>(row.cash_vat))
      .bind(9, row.address)
      .bind(10, row.city)
      .bind(11, row.county)
      .bind(12, row.country)
      .bind(13, row.email)
      .bind(14, row.phone)
      .bind(15, row.currency)
      .bind(16, row.iban)
      .bind(17, row.bank_name)
      .bind(18, row.swift)
      .bind(19, row.payment_term_days)
      .bind(20, at)
      .bind(21, static_cast<std::int64_t>(key.has_value()))
      .bind(22, key ? *key : std::optional<std::string>())
      .bind(23, row.default_expense_account);
  update.run();
}

std::int64_t count_partner_delivery_notes(Connection& c, std::string_view contact_id, std::string_view company_id) {
  auto st = c.prepare("SELECT COUNT(*) FROM avize WHERE contact_id = ?1 AND company_id = ?2");
  return st.bind(1, contact_id).bind(2, company_id).step() ? st.get_int(0) : 0;
}

int delete_contact_row(Connection& c, std::string_view contact_id, std::string_view company_id) {
  require_transaction(c, "delete_contact_row");
  return c.prepare("DELETE FROM contacts WHERE id = ?1 AND company_id = ?2").bind(1, contact_id).bind(2, company_id).run();
}

}  // namespace tavorin::db
