#include "contacts/contacts_store.h"

#include "contacts/partner_batch.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/name_search.h"
#include "db/sqlite.h"
#include "support/json_text.h"
#include "support/clock.h"
#include "support/fiscal_code.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::db {

// The partners' full-text search tables (contact_search, contact_search_rows,
// contact_search_pending), by their code's column.
constexpr NameSearchTables kContactSearch{"contact", "contacts", "cui"};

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
    "default_expense_account, postal_code FROM contacts";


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

namespace {

// Every column a new partner's row is written with, in the order
// bind_new_contact binds them; the created and updated times are ?20, the
// folded name the searches compare is made of the name (?5) as it is written.
constexpr std::string_view kNewContactColumns =
    "id, company_id, contact_type, cui, legal_name, vat_payer, is_individual, cash_vat, address, city, county, "
    "country, email, phone, currency, iban, bank_name, swift, payment_term_days, created_at, updated_at, cui_key, "
    "default_expense_account, search_name, postal_code";
constexpr std::string_view kNewContactValues =
    "?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?20, ?21, ?22, "
    "search_fold(?5), ?23";

// A new partner as its row stores it: the code trimmed (none when blank),
// the key only of a code that was checked.
struct NewContactRow {
  std::optional<std::string> key, stored_cui;
};

// The checks of a new partner's code (not the company's own, the control
// digit of a Romanian legal person, no other partner with its key: `taken`),
// and what its row stores of it. AppError Validation for a refusal.
template <class Taken>
NewContactRow checked_new_contact(std::string_view company_cui, const CreateContactInput& in, Taken&& taken) {
  NewContactRow out;
  const std::optional<std::string> key =
      in.cui ? std::optional<std::string>(fiscal::cui_match_key(*in.cui)) : std::nullopt;
  const bool checked = key && !key->empty();
  if (checked) {
    if (fiscal::cui_match_key(company_cui) == *key) throw AppError::validation(kOwnCompanyContact);
    if (!in.is_individual.value_or(false) && romania(in.country) && digits_2_to_10(*key))
      fiscal::validate_cui(*in.cui);
    if (taken(*key)) throw AppError::validation(kDuplicateContact);
    out.key = key;
  }
  if (in.cui) {
    std::string t = text::trim(*in.cui);
    if (!t.empty()) out.stored_cui = std::move(t);
  }
  return out;
}

Statement& bind_new_contact(Statement& st, const std::string& id, const CreateContactInput& in,
                            const NewContactRow& row, std::int64_t now) {
  return st.bind(1, id)
      .bind(2, in.company_id)
      .bind(3, in.contact_type.word)
      .bind(4, row.stored_cui)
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
      .bind(21, row.key)
      .bind(22, in.default_expense_account)
      .bind(23, in.postal_code);
}

}  // namespace

Contact insert_contact(Connection& c, const CreateContactInput& in) {
  require_transaction(c, "insert_contact");
  const bool has_code = in.cui && !fiscal::cui_match_key(*in.cui).empty();
  const NewContactRow row =
      checked_new_contact(has_code ? load_company(c, in.company_id).cui : std::string(), in,
                          [&](const std::string& key) { return find_contact_by_match_key(c, in.company_id, key).has_value(); });
  const std::string id = new_id();
  static const std::string sql = "INSERT INTO contacts (" + std::string(kNewContactColumns) + ") VALUES (" +
                                 std::string(kNewContactValues) + ")";
  auto insert = c.cached(sql);
  bind_new_contact(insert, id, in, row, now_unix());
  try {
    insert.run();
  } catch (const Error& e) {
    if (is_duplicate_code_violation(e)) throw AppError::validation(kDuplicateContact);
    throw;
  }
  return load_contact(c, id, in.company_id);
}

// ---- many at once ---------------------------------------------------------------

CreateContactInput partner_input(const NewPartner& p) {
  CreateContactInput in;
  in.company_id = p.company_id;
  in.contact_type = ContactTypeWord{p.contact_type};
  in.cui = p.cui;
  in.legal_name = p.legal_name;
  in.address = p.address;
  in.city = p.city;
  in.county = p.county;
  in.email = p.email;
  in.phone = p.phone;
  in.vat_payer = p.vat_payer;
  in.is_individual = p.is_individual;
  in.country = p.country;
  return in;
}

namespace {

// The match keys of every partner of the company: the stored ones, and those
// of the codes stored before the key existed.
std::unordered_set<std::string> company_contact_keys(Connection& c, std::string_view company_id) {
  std::unordered_set<std::string> out;
  auto keyed = c.prepare("SELECT cui_key FROM contacts WHERE company_id = ?1 AND cui_key IS NOT NULL");
  keyed.bind(1, company_id);
  while (keyed.step()) out.insert(keyed.get_text(0));
  auto unkeyed = c.prepare("SELECT cui FROM contacts WHERE company_id = ?1 AND cui_key IS NULL AND cui IS NOT NULL");
  unkeyed.bind(1, company_id);
  while (unkeyed.step()) out.insert(fiscal::cui_match_key(unkeyed.get_text(0)));
  return out;
}

}  // namespace

PartnerBatch::PartnerBatch(Connection& c, std::string_view company_id, std::string table)
    : company_id_(company_id), company_cui_(load_company(c, company_id).cui), table_(std::move(table)),
      keys_(company_contact_keys(c, company_id)) {
  fresh_temp_table(c, table_, "AS SELECT " + std::string(kNewContactColumns) + " FROM main.contacts WHERE 0");
}

PartnerBatch::Added PartnerBatch::add(Connection& c, const NewPartner& p) {
  try {
    if (p.company_id != company_id_) throw AppError::not_found();
    const CreateContactInput in = partner_input(p);
    const NewContactRow row = checked_new_contact(company_cui_, in, [&](const std::string& key) { return keys_.contains(key); });
    const std::string id = new_id();
    auto st = c.cached("INSERT INTO temp." + table_ + " (" + std::string(kNewContactColumns) + ") VALUES (" +
                       std::string(kNewContactValues) + ")");
    bind_new_contact(st, id, in, row, 0).run();
    if (row.key) keys_.insert(*row.key);
    ++kept_;
    return {id, {}};
  } catch (const AppError& e) {
    if (e.kind() == AppError::Kind::Database) throw;
    return {std::nullopt, e.display()};
  }
}

void PartnerBatch::drop(Connection& c, std::string_view id) {
  c.cached("DELETE FROM temp." + table_ + " WHERE id = ?1").bind(1, id).run();
}

std::vector<std::pair<std::string, std::string>> PartnerBatch::write(Connection& c) {
  require_transaction(c, "PartnerBatch::write");
  std::vector<std::pair<std::string, std::string>> refused;
  if (kept_ == 0) return refused;
  // A partner of the same code made since the batch was prepared: the index
  // finds the stored keys, the few codes stored without one are read.
  {
    auto st = c.prepare(
        "SELECT n.id FROM temp." + table_ + " n JOIN main.contacts k ON k.company_id = n.company_id AND "
        "k.cui_key = n.cui_key");
    while (st.step()) refused.emplace_back(st.get_text(0), AppError::validation(kDuplicateContact).display());
  }
  {
    std::unordered_set<std::string> unkeyed;
    auto st = c.prepare("SELECT cui FROM contacts WHERE company_id = ?1 AND cui_key IS NULL AND cui IS NOT NULL");
    st.bind(1, company_id_);
    while (st.step()) unkeyed.insert(fiscal::cui_match_key(st.get_text(0)));
    if (!unkeyed.empty()) {
      auto rows = c.prepare("SELECT id, cui_key FROM temp." + table_ + " WHERE cui_key IS NOT NULL");
      while (rows.step())
        if (unkeyed.contains(rows.get_text(1)))
          refused.emplace_back(rows.get_text(0), AppError::validation(kDuplicateContact).display());
    }
  }
  for (const auto& [id, text] : refused) drop(c, id);
  // Their full-text rows come after this transaction (write_search_rows).
  c.cached("INSERT OR IGNORE INTO contact_search_pending (company_id) VALUES (?1)").bind(1, company_id_).run();
  // The rows as kept, made at the time of the write.
  std::string select(kNewContactColumns);
  for (const char* t : {"created_at", "updated_at"})
    select.replace(select.find(t), std::string_view(t).size(), std::string("?1 AS ") + t);
  // The rows carry their folded names and get their full-text rows after
  // this transaction: the table's triggers, which keep only these, would
  // cost the lock some microseconds a row for nothing. Setting them aside
  // makes the connection prepare its statements again: only for many rows.
  std::optional<TriggersAside> aside;
  if (kept_ >= 100) aside.emplace(c);
  c.prepare("INSERT INTO contacts (" + std::string(kNewContactColumns) + ") SELECT " + select +
            " FROM temp." + table_ + " ORDER BY rowid")
      .bind(1, now_unix())
      .run();
  aside.reset();
  return refused;
}

std::int64_t PartnerBatch::write_search_rows(Connection& c, std::string_view company_id) {
  return write_name_search_rows(c, kContactSearch, company_id);
}

std::int64_t PartnerBatch::mend_search_rows(Connection& c) { return mend_name_search_rows(c, kContactSearch); }

void PartnerBatch::discard(Connection& c, std::string_view table) {
  empty_temp_table(c, table);
}

Contact insert_contact(Pool& pool, CreateContactInput in) {
  auto c = pool.acquire_for_write();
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

namespace {

// The name index's own order (name, code, then the folded name, which the
// name decides, and the row): walked, nothing is sorted; the rows the
// full-text table names are sorted the same way.
constexpr const char* kContactOrder = " ORDER BY legal_name, cui, search_name, rowid";

}  // namespace

// The callers refuse a call without a company, so the company is a plain
// equality here. A search walks the index on (company, name, code, folded
// name): the match reads the narrow index and only matching rows are
// fetched, in name order; a text the full-text table answers fetches only
// the rows it names. The whole list reads the company's rows as stored and
// orders them here by the bytes of the name, as SQL's ORDER BY would:
// SQLite's sorter spills a large company's rows to temporary files, and the
// name index would fetch every row out of place. Rows are written as JSON
// text as they are read (a company may hold tens of thousands); the sort then
// moves slices of text.
std::string list_contacts_json(Pool& pool, std::string_view company_id, const std::optional<std::string>& search) {
  auto c = pool.acquire();
  // One snapshot: the full-text rows and the partners they name are read as
  // one state of the books.
  Transaction snapshot(*c, Transaction::Mode::Deferred);
  const std::optional<NameSearchText> t =
      search ? std::optional<NameSearchText>(name_search_text(*c, kContactSearch, company_id, *search)) : std::nullopt;
  auto st = t ? c->cached(std::string(kContactSelect) + " WHERE" + name_search_match(kContactSearch, *t) + kContactOrder)
              : c->cached(std::string(kContactSelect) + " WHERE company_id = ?1");
  st.bind(1, company_id);
  if (t) bind_name_search_text(st, *t);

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
  snapshot.commit();
  return text;
}

// The same walk of the name index as a list's search, in the index's own
// order so nothing is sorted, stopped one row past the page: that row only
// tells that more partners match. A text the full-text table answers sorts
// only the few rows it names.
std::string search_contacts_json(Pool& pool, std::string_view company_id, const ContactSearch& search) {
  auto c = pool.acquire();
  Transaction snapshot(*c, Transaction::Mode::Deferred);
  const std::optional<NameSearchText> t = search.text && !search.text->empty()
                                           ? std::optional<NameSearchText>(name_search_text(*c, kContactSearch, company_id, *search.text))
                                           : std::nullopt;
  auto st = c->cached(std::string(kContactSelect) + " WHERE" + (t ? name_search_match(kContactSearch, *t) : " company_id = ?1") +
                      " AND (?5 IS NULL OR contact_type IN (?5, ?6, ?7)) AND (?8 = 0 OR trim(COALESCE(cui, '')) <> '')" +
                      kContactOrder + " LIMIT ?9");
  st.bind(1, company_id);
  if (t) bind_name_search_text(st, *t);
  // Up to three types, the first repeated in the places left.
  if (search.types.empty()) {
    st.bind_null(5).bind_null(6).bind_null(7);
  } else {
    for (int i = 0; i < 3; ++i)
      st.bind(5 + i, search.types[static_cast<std::size_t>(i) < search.types.size() ? i : 0]);
  }
  st.bind(8, static_cast<std::int64_t>(search.with_code));
  st.bind(9, search.limit + 1);
  std::string text;
  support::JsonText w(text);
  w.begin_object();
  w.key("items");
  w.begin_array();
  std::int64_t rows = 0;
  bool more = false;
  while (st.step()) {
    if (rows == search.limit) {
      more = true;
      break;
    }
    write_contact_select_row(st, w);
    ++rows;
  }
  w.end_array();
  w.key("more");
  w.boolean(more);
  w.end_object();
  st.reset();
  snapshot.commit();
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
      "cui_key = CASE WHEN ?21 THEN ?22 ELSE cui_key END, default_expense_account = ?23, "
      "search_name = search_fold(?5), postal_code = ?24 "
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
      .bind(23, row.default_expense_account)
      .bind(24, row.postal_code);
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
