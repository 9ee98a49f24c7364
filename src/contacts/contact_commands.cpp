// The partners of a company: list, type-ahead search, one partner, creation,
// partial update and a deletion that refuses while documents point to it.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/families.h"
#include "contacts/contacts.h"
#include "contacts/contacts_store.h"
#include "db/sqlite.h"
#include "support/clock.h"
#include "support/fiscal_code.h"
#include "support/json_text.h"

namespace tavorin::cmd {

namespace {

constexpr const char* kSelectCompany = "Selectați o companie activă.";

struct ContactFilter {
  std::optional<std::string> company_id, query;
  static ContactFilter decode(const Json& v) {
    args::expect_object(v, "ContactFilter");
    ContactFilter f;
    f.company_id = args::field<std::optional<std::string>>(v, "companyId");
    f.query = args::field<std::optional<std::string>>(v, "query");
    return f;
  }
};

struct UpdateContactInput {
  std::optional<db::ContactTypeWord> contact_type;
  std::optional<std::string> cui, legal_name;
  std::optional<bool> vat_payer, is_individual, cash_vat;
  std::optional<std::string> address, city, county, country, email, phone, currency, iban, bank_name, swift;
  std::optional<std::int64_t> payment_term_days;
  static UpdateContactInput decode(const Json& v) {
    args::expect_object(v, "UpdateContactInput");
    UpdateContactInput in;
    in.contact_type = args::field<std::optional<db::ContactTypeWord>>(v, "contactType");
    in.legal_name = args::field<std::optional<std::string>>(v, "legalName");
    db::read_optional_contact_fields(v, in);
    return in;
  }
};

std::optional<std::string> non_empty(const std::optional<std::string>& s) {
  return s && !s->empty() ? s : std::nullopt;
}

// Both callers refuse a call without a company, so the company is a plain
// equality here. A search walks the index on (company, name, code): the match
// reads the narrow index and only matching rows are fetched, in name order.
// The whole list reads the company's rows as stored and orders them here by
// the bytes of the name, as SQL's ORDER BY would: SQLite's sorter spills a
// large company's rows to temporary files, and the name index would fetch
// every row out of place. Rows are written as JSON text as they are read (a
// company may hold tens of thousands); the sort then moves slices of text.
JsonReply query_contacts(db::Pool& pool, const std::string& company_id, const std::optional<std::string>& query) {
  auto c = pool.acquire();
  const auto search = non_empty(query);
  auto st = search ? c->cached(std::string(db::kContactSelect) +
                               " WHERE company_id = ?1 AND (legal_name LIKE '%' || ?2 || '%' "
                               "OR cui LIKE '%' || ?2 || '%') ORDER BY legal_name")
                   : c->cached(std::string(db::kContactSelect) + " WHERE company_id = ?1");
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
    const std::string_view name = db::write_contact_select_row(st, w);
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
  return {std::move(text)};
}

JsonReply list_contacts(Ctx&, AppState& state, std::optional<ContactFilter> filter) {
  if (!filter || !non_empty(filter->company_id)) throw AppError::validation(kSelectCompany);
  return query_contacts(*state.pool, *filter->company_id, filter->query);
}

// An empty company would search the partners of every company: refused as the list is.
JsonReply search_contacts(Ctx&, AppState& state, std::string query, std::string company_id) {
  if (company_id.empty()) throw AppError::validation(kSelectCompany);
  return query_contacts(*state.pool, company_id, query);
}

Json get_contact(Ctx&, AppState& state, std::string id, std::string company_id) {
  return db::load_contact(*state.pool, id, company_id).to_json();
}

Json create_contact(Ctx&, AppState& state, db::CreateContactInput input) {
  return db::insert_contact(*state.pool, std::move(input)).to_json();
}

Json update_contact(Ctx&, AppState& state, std::string id, std::string company_id, UpdateContactInput in) {
  auto c = state.pool->acquire();
  db::Transaction tx(*c);
  const db::Contact old = db::load_contact(*c, id, company_id);
  std::optional<std::string> stored_key;
  {
    auto st = c->cached("SELECT cui_key FROM contacts WHERE id = ?1 AND company_id = ?2");
    st.bind(1, id).bind(2, company_id);
    if (st.step()) stored_key = st.opt_text(0);
  }
  // The code is checked only when it changes, so a duplicate already stored
  // never blocks the editing of either partner's other details.
  bool write_key = false;
  std::optional<std::string> new_key;
  if (in.cui) {
    const std::string key = fiscal::cui_match_key(*in.cui);
    const std::string old_key = old.cui ? fiscal::cui_match_key(*old.cui) : std::string();
    if (key != old_key) {
      if (!key.empty()) {
        const db::Company company = db::load_company(*c, company_id);
        if (fiscal::cui_match_key(company.cui) == key) throw AppError::validation(db::kOwnCompanyContact);
        if (db::find_contact_by_match_key(*c, company_id, key, id)) throw AppError::validation(db::kDuplicateContact);
      }
      write_key = true;
      new_key = db::stored_cui_key(in.cui);
    }
  }
  // A code kept without a key (older data) takes its key once no other
  // partner of the company holds that code; a duplicate stays without one.
  if (!write_key && !stored_key) {
    if (auto key = db::stored_cui_key(in.cui ? in.cui : old.cui);
        key && !db::find_contact_by_match_key(*c, company_id, *key, id)) {
      write_key = true;
      new_key = std::move(key);
    }
  }
  auto pick = [](const std::optional<std::string>& n, const std::optional<std::string>& o) { return n ? n : o; };
  auto update = c->cached(
      "UPDATE contacts SET contact_type = ?3, cui = ?4, legal_name = ?5, vat_payer = ?6, is_individual = ?7, "
      "cash_vat = ?8, address = ?9, city = ?10, county = ?11, country = ?12, email = ?13, phone = ?14, "
      "currency = ?15, iban = ?16, bank_name = ?17, swift = ?18, payment_term_days = ?19, updated_at = ?20, "
      "cui_key = CASE WHEN ?21 THEN ?22 ELSE cui_key END WHERE id = ?1 AND company_id = ?2");
  update.bind(1, id)
      .bind(2, company_id)
      .bind(3, in.contact_type ? in.contact_type->word : old.contact_type)
      .bind(4, pick(in.cui, old.cui))
      .bind(5, in.legal_name.value_or(old.legal_name))
      .bind(6, static_cast<std::int64_t>(in.vat_payer.value_or(old.vat_payer)))
      .bind(7, static_cast<std::int64_t>(in.is_individual.value_or(old.is_individual)))
      .bind(8, static_cast<std::int64_t>(in.cash_vat.value_or(old.cash_vat)))
      .bind(9, pick(in.address, old.address))
      .bind(10, pick(in.city, old.city))
      .bind(11, pick(in.county, old.county))
      .bind(12, in.country.value_or(old.country))
      .bind(13, pick(in.email, old.email))
      .bind(14, pick(in.phone, old.phone))
      .bind(15, pick(in.currency, old.currency))
      .bind(16, pick(in.iban, old.iban))
      .bind(17, pick(in.bank_name, old.bank_name))
      .bind(18, pick(in.swift, old.swift))
      .bind(19, in.payment_term_days ? in.payment_term_days : old.payment_term_days)
      .bind(20, now_unix())
      .bind(21, static_cast<std::int64_t>(write_key))
      .bind(22, new_key);
  try {
    update.run();
  } catch (const db::Error& e) {
    if (db::is_duplicate_code_violation(e)) throw AppError::validation(db::kDuplicateContact);
    throw;
  }
  tx.commit();
  return db::load_contact(*c, id, company_id).to_json();
}

// Every table whose rows point to a partner, with the label of its count.
struct Reference {
  const char* table;
  const char* column;
  const char* label;
};
constexpr Reference kReferences[] = {
    {"invoices", "contact_id", " factură(i)"},
    {"quotes", "contact_id", " ofertă/oferte"},
    {"orders", "contact_id", " comandă/comenzi"},
    {"contracts", "contact_id", " contract(e)"},
    {"avize", "contact_id", " aviz(e) de însoțire"},
    {"receipts", "contact_id", " chitanță(e)"},
    {"recurring_invoices", "client_id", " șablon(oane) de factură recurentă"},
};

Json delete_contact(Ctx&, AppState& state, std::string id, std::string company_id) {
  auto c = state.pool->acquire();
  db::Transaction tx(*c);
  db::load_contact(*c, id, company_id);
  std::string labels;
  for (const auto& r : kReferences) {
    auto st = c->prepare(std::string("SELECT COUNT(*) FROM ") + r.table + " WHERE " + r.column +
                         " = ?1 AND company_id = ?2");
    st.bind(1, id).bind(2, company_id);
    st.step();
    const std::int64_t n = st.get_int(0);
    if (n > 0) labels += (labels.empty() ? "" : ", ") + std::to_string(n) + r.label;
  }
  if (!labels.empty())
    throw AppError::validation("Partenerul este referențiat de " + labels +
                               " — ștergeți sau reasignați-le mai întâi.");
  const int n = c->prepare("DELETE FROM contacts WHERE id = ?1 AND company_id = ?2").bind(1, id).bind(2, company_id).run();
  if (n == 0) throw AppError::not_found();
  tx.commit();
  return nullptr;
}

}  // namespace

static void register_contact_commands(CommandTable& t) {
  t.add("list_contacts", Mode::Async, list_contacts, {"state", "filter"});
  t.add("search_contacts", Mode::Async, search_contacts, {"state", "query", "companyId"});
  t.add("get_contact", Mode::Async, get_contact, {"state", "id", "companyId"});
  t.add("create_contact", Mode::Async, create_contact, {"state", "input"});
  t.add("update_contact", Mode::Async, update_contact, {"state", "id", "companyId", "input"});
  t.add("delete_contact", Mode::Async, delete_contact, {"state", "id", "companyId"});
}

const FamilyRegistrar kFamily("contacts", register_contact_commands);

}  // namespace tavorin::cmd
