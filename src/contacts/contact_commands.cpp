// The partners of a company: list, type-ahead search, one partner, creation,
// partial update and a deletion that refuses while documents point to it.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/families.h"
#include "contacts/contacts.h"
#include "contacts/contacts_store.h"
#include "contracts/contract_reads.h"
#include "db/sqlite.h"
#include "invoices/document_reads.h"
#include "ledger/chart_reads.h"
#include "orders/orders.h"
#include "receipts/receipts.h"
#include "support/clock.h"
#include "support/code_lists.h"
#include "support/fiscal_code.h"
#include "support/iban.h"
#include "support/json_text.h"
#include "support/search_text.h"
#include "support/text.h"
#include "support/entry_rules.h"

namespace tavorin::cmd {

namespace {

constexpr const char* kSelectCompany = "Selectați o companie activă.";
constexpr const char* kDefaultAccountField = "Cont de cheltuială implicit";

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
  std::optional<std::string> address, city, county, postal_code, country, email, phone, currency, iban, bank_name,
      swift;
  std::optional<std::int64_t> payment_term_days;
  std::optional<std::string> default_expense_account;
  static UpdateContactInput decode(const Json& v) {
    args::expect_object(v, "UpdateContactInput");
    UpdateContactInput in;
    in.contact_type = args::field<std::optional<db::ContactTypeWord>>(v, "contactType");
    in.legal_name = args::field<std::optional<std::string>>(v, "legalName");
    db::read_optional_contact_fields(v, in);
    return in;
  }
};

// What the written invoice could not carry is refused when it is typed.
void check_contact_entry(const std::optional<std::string>& legal_name, const std::optional<std::string>& address,
                         const std::optional<std::string>& city, const std::optional<std::string>& county,
                         std::string_view country) {
  entry::check_given_length(legal_name, entry::kMaxPartyName, entry::kNameTooLong);
  entry::check_given_length(address, entry::kMaxStreet, entry::kAddressTooLong);
  entry::check_given_length(city, entry::kMaxCity, entry::kCityTooLong);
  if (county) entry::check_county(country, *county);
}

std::optional<std::string> non_empty(const std::optional<std::string>& s) {
  return s && !s->empty() ? s : std::nullopt;
}

JsonReply list_contacts(Ctx&, AppState& state, std::optional<ContactFilter> filter) {
  if (!filter || !non_empty(filter->company_id)) throw AppError::validation(kSelectCompany);
  support::check_search_text(filter->query);
  return {db::list_contacts_json(*state.pool, *filter->company_id, non_empty(filter->query))};
}

// The partners that match. Asked with any of a page's arguments (the
// pickers): the first `limit` (at most 50, 50 when not given) of those the
// form takes, and whether more match. Asked with the text alone: every match
// in one array, the list's own answer, which callers of the search before it
// had pages still rely on. An empty company would search the partners of
// every company: refused as the list is.
JsonReply search_contacts(Ctx&, AppState& state, std::string query, std::string company_id,
                          std::optional<std::int64_t> limit, std::optional<std::vector<db::ContactTypeWord>> types,
                          std::optional<bool> with_code) {
  if (company_id.empty()) throw AppError::validation(kSelectCompany);
  support::check_search_text(query);
  if (!limit && !types && !with_code) return {db::list_contacts_json(*state.pool, company_id, non_empty(query))};
  db::ContactSearch search;
  search.text = non_empty(query);
  search.limit = limit.value_or(db::kContactSearchMost);
  if (search.limit < 1 || search.limit > db::kContactSearchMost)
    throw AppError::validation("O căutare arată între 1 și 50 de rânduri.");
  for (auto& t : types.value_or(std::vector<db::ContactTypeWord>{}))
    if (std::find(search.types.begin(), search.types.end(), t.word) == search.types.end())
      search.types.push_back(std::move(t.word));
  search.with_code = with_code.value_or(false);
  return {db::search_contacts_json(*state.pool, company_id, search)};
}

Json get_contact(Ctx&, AppState& state, std::string id, std::string company_id) {
  return db::load_contact(*state.pool, id, company_id).to_json();
}

// A Romanian company registered for VAT is stored with its code as invoices
// write it, "RO" and the digits; any other partner's code is left as typed.
void vat_code_form(std::optional<std::string>& cui, bool vat_payer, bool individual, std::string_view country) {
  if (!cui || !vat_payer || individual) return;
  const std::string c = text::trim(country);
  if (!c.empty() && !text::iequals_ascii(c, "RO")) return;
  if (cui->empty() || cui->find_first_not_of("0123456789") != std::string::npos) return;
  *cui = "RO" + *cui;
}

// Codes are stored the way invoices write them: fiscal codes without blanks and
// upper-cased, Romanian counties as their registration letters.
void store_codes(std::optional<std::string>& cui, std::optional<std::string>& county, std::string_view country) {
  if (cui) cui = fiscal::stored_fiscal_code(*cui);
  if (county) county = codes::stored_county(*county, country);
}

Json create_contact(Ctx&, AppState& state, db::CreateContactInput input) {
  input.iban = support::checked_iban(input.iban);
  input.country = entry::checked_country(input.country);
  input.currency = entry::checked_currency(input.currency);
  check_contact_entry(input.legal_name, input.address, input.city, input.county, input.country.value_or("RO"));
  store_codes(input.cui, input.county, input.country.value_or(""));
  vat_code_form(input.cui, input.vat_payer.value_or(false), input.is_individual.value_or(false),
                input.country.value_or("RO"));
  return db::with_transaction(*state.pool, [&](db::Connection& c) {
    input.default_expense_account =
        ledger::checked_purchase_account(c, input.company_id, input.default_expense_account, kDefaultAccountField);
    return db::insert_contact(c, input).to_json();
  });
}

Json update_contact(Ctx&, AppState& state, std::string id, std::string company_id, UpdateContactInput in) {
  // An emptied IBAN is sent as an empty text and goes; a typed one is stored compact.
  if (in.iban) in.iban = support::checked_iban(in.iban).value_or("");
  in.country = entry::checked_country(in.country);
  in.currency = entry::checked_currency(in.currency);
  auto c = state.pool->acquire_for_write();
  db::Transaction tx(*c);
  const db::Contact old = db::load_contact(*c, id, company_id);
  store_codes(in.cui, in.county, in.country.value_or(old.country));
  const std::optional<std::string> stored_key = db::stored_contact_key(*c, id, company_id);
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
  db::Contact row = old;
  if (in.contact_type) row.contact_type = in.contact_type->word;
  row.cui = pick(in.cui, old.cui);
  row.legal_name = in.legal_name.value_or(old.legal_name);
  row.vat_payer = in.vat_payer.value_or(old.vat_payer);
  row.is_individual = in.is_individual.value_or(old.is_individual);
  row.cash_vat = in.cash_vat.value_or(old.cash_vat);
  row.address = pick(in.address, old.address);
  row.city = pick(in.city, old.city);
  row.county = pick(in.county, old.county);
  row.postal_code = pick(in.postal_code, old.postal_code);
  row.country = in.country.value_or(old.country);
  row.email = pick(in.email, old.email);
  row.phone = pick(in.phone, old.phone);
  row.currency = pick(in.currency, old.currency);
  row.iban = pick(in.iban, old.iban);
  row.bank_name = pick(in.bank_name, old.bank_name);
  row.swift = pick(in.swift, old.swift);
  row.payment_term_days = in.payment_term_days ? in.payment_term_days : old.payment_term_days;
  // A code typed now, or a partner that becomes a VAT payer, takes the one stored form.
  if (in.cui || in.vat_payer) vat_code_form(row.cui, row.vat_payer, row.is_individual, row.country);
  // An empty text clears the supplier's account.
  if (in.default_expense_account)
    row.default_expense_account =
        ledger::checked_purchase_account(*c, company_id, in.default_expense_account, kDefaultAccountField);
  // Only what changes is judged: older rows keep being editable.
  check_contact_entry(in.legal_name, in.address, in.city, in.county || in.country ? row.county : std::nullopt,
                      row.country);
  const std::optional<std::optional<std::string>> key_change =
      write_key ? std::optional<std::optional<std::string>>(new_key) : std::nullopt;
  try {
    db::update_contact_row(*c, row, key_change, now_unix());
  } catch (const db::Error& e) {
    if (db::is_duplicate_code_violation(e)) throw AppError::validation(db::kDuplicateContact);
    throw;
  }
  tx.commit();
  return db::load_contact(*c, id, company_id).to_json();
}

Json delete_contact(Ctx&, AppState& state, std::string id, std::string company_id) {
  auto c = state.pool->acquire_for_write();
  db::Transaction tx(*c);
  db::load_contact(*c, id, company_id);
  // Every kind of document that names a partner, counted by its owner, with
  // the label of its count.
  const std::pair<std::int64_t, const char*> references[] = {
      {invoicing::partner_invoice_count(*c, id, company_id), " factură(i)"},
      {orders::partner_document_count(*c, orders::DocKind::Quote, id, company_id), " ofertă/oferte"},
      {orders::partner_document_count(*c, orders::DocKind::Order, id, company_id), " comandă/comenzi"},
      {contracts::partner_contract_count(*c, id, company_id), " contract(e)"},
      {db::count_partner_delivery_notes(*c, id, company_id), " aviz(e) de însoțire"},
      {receipts::partner_receipt_count(*c, id, company_id), " chitanță(e)"},
      {contracts::partner_recurring_invoice_count(*c, id, company_id), " șablon(oane) de factură recurentă"},
  };
  std::string labels;
  for (const auto& [count, label] : references)
    if (count > 0) labels += (labels.empty() ? "" : ", ") + std::to_string(count) + label;
  if (!labels.empty())
    throw AppError::validation("Partenerul este referențiat de " + labels +
                               " — ștergeți sau reasignați-le mai întâi.");
  if (db::delete_contact_row(*c, id, company_id) == 0) throw AppError::not_found();
  tx.commit();
  return nullptr;
}

}  // namespace

static void register_contact_commands(CommandTable& t) {
  t.add("list_contacts", Mode::Async, list_contacts, {"state", "filter"});
  t.add("search_contacts", Mode::Async, search_contacts, {"state", "query", "companyId", "limit", "types", "withCode"});
  t.add("get_contact", Mode::Async, get_contact, {"state", "id", "companyId"});
  t.add("create_contact", Mode::Async, create_contact, {"state", "input"});
  t.add("update_contact", Mode::Async, update_contact, {"state", "id", "companyId", "input"});
  t.add("delete_contact", Mode::Async, delete_contact, {"state", "id", "companyId"});
}

const FamilyRegistrar kFamily("contacts", register_contact_commands);

}  // namespace tavorin::cmd
