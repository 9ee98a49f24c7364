#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contacts.h"
#include "db/pool.h"
#include "db/sqlite.h"
#include "support/json_args.h"

namespace tavorin::db {

// "CUSTOMER", "SUPPLIER" or "BOTH", exactly; any other word is refused when decoding.
struct ContactTypeWord {
  std::string word;
  static ContactTypeWord decode(const Json& v);
};

// The optional partner details that creation and update take alike, read from
// their camelCase keys into the same-named members of `in`.
template <class Input>
void read_optional_contact_fields(const Json& v, Input& in) {
  in.cui = args::field<std::optional<std::string>>(v, "cui");
  in.vat_payer = args::field<std::optional<bool>>(v, "vatPayer");
  in.is_individual = args::field<std::optional<bool>>(v, "isIndividual");
  in.cash_vat = args::field<std::optional<bool>>(v, "cashVat");
  in.address = args::field<std::optional<std::string>>(v, "address");
  in.city = args::field<std::optional<std::string>>(v, "city");
  in.county = args::field<std::optional<std::string>>(v, "county");
  in.postal_code = args::field<std::optional<std::string>>(v, "postalCode");
  in.country = args::field<std::optional<std::string>>(v, "country");
  in.email = args::field<std::optional<std::string>>(v, "email");
  in.phone = args::field<std::optional<std::string>>(v, "phone");
  in.currency = args::field<std::optional<std::string>>(v, "currency");
  in.iban = args::field<std::optional<std::string>>(v, "iban");
  in.bank_name = args::field<std::optional<std::string>>(v, "bankName");
  in.swift = args::field<std::optional<std::string>>(v, "swift");
  in.payment_term_days = args::field<std::optional<std::int64_t>>(v, "paymentTermDays");
  in.default_expense_account = args::field<std::optional<std::string>>(v, "defaultExpenseAccount");
}

struct CreateContactInput {
  std::string company_id;
  ContactTypeWord contact_type;
  std::optional<std::string> cui;
  std::string legal_name;
  std::optional<bool> vat_payer, is_individual, cash_vat;
  std::optional<std::string> address, city, county, postal_code, country, email, phone, currency, iban, bank_name,
      swift;
  std::optional<std::int64_t> payment_term_days;
  std::optional<std::string> default_expense_account;
  static CreateContactInput decode(const Json& v);
};

// The partner is checked (own company, control digit of a Romanian legal
// person, another partner with the same code by its match key) and written in
// one write transaction, so two inserts of one code cannot both pass.
// Validation or NotFound AppError for a refusal; db::Error for a failed statement.
Contact insert_contact(Pool& pool, CreateContactInput in);
// The same on the caller's open transaction (it neither commits nor rolls back).
Contact insert_contact(Connection& conn, const CreateContactInput& in);

// The id of another partner of the company whose code has this match key, if
// any (`except_id` is left out of the search). Partners with a stored key are
// found through it; those without one (codes written before the key existed
// that SQL could not reduce) by their code's key, one by one.
std::optional<std::string> find_contact_by_match_key(Connection& c, std::string_view company_id,
                                                     std::string_view key, std::string_view except_id = {});

// The stored key of a code: its match key, or none when that is empty.
std::optional<std::string> stored_cui_key(const std::optional<std::string>& cui);

// A write refused by the unique index on (company, code key): another writer
// stored the same code first. Callers answer it with kDuplicateContact.
bool is_duplicate_code_violation(const Error& e);

// The company's partners as the JSON array of Contact::to_json texts: those
// whose name or code contains `search` (by name), or every one (by the bytes
// of the name) when there is no search.
std::string list_contacts_json(Pool& pool, std::string_view company_id, const std::optional<std::string>& search);

// A picker's search: the first `limit` partners by the bytes of the name (the
// list's order; the code, then the order made, between equal names) whose
// name or code contains `text` (the name without letter case or diacritics,
// `%` and `_` as LIKE reads them; every partner for no text), of the given
// types only (every type for none) and, with `with_code`, only those that
// have a fiscal code. Every condition is in the query, so a page never comes
// back short while matches are left out.
inline constexpr std::int64_t kContactSearchMost = 50;
struct ContactSearch {
  std::optional<std::string> text;
  std::vector<std::string> types;  // "CUSTOMER", "SUPPLIER", "BOTH"
  bool with_code = false;
  std::int64_t limit = kContactSearchMost;
};
// The page as JSON text: {"items": [Contact::to_json...], "more": whether
// other partners match beyond the page}.
std::string search_contacts_json(Pool& pool, std::string_view company_id, const ContactSearch& search);

// The stored match key of the partner's code; none for no key or no partner.
std::optional<std::string> stored_contact_key(Connection& c, std::string_view contact_id, std::string_view company_id);

// Writes every editable field of `row` into the partner (row.id, row.company_id);
// the stored key becomes `*key` when `key` is given and stays as it is
// otherwise. On the caller's transaction; db::Error as the statement's (see
// is_duplicate_code_violation).
void update_contact_row(Connection& c, const Contact& row, const std::optional<std::optional<std::string>>& key,
                        std::int64_t at);

// How many of the company's delivery notes name the partner. No other domain
// writes them yet, so their count is read here; every other document that names
// a partner is counted by its owner.
std::int64_t count_partner_delivery_notes(Connection& c, std::string_view contact_id, std::string_view company_id);

// Deletes the partner of that company; answers the rows deleted.
int delete_contact_row(Connection& c, std::string_view contact_id, std::string_view company_id);

inline constexpr const char* kOwnCompanyContact = "Nu puteți adăuga propria companie ca și contact.";
inline constexpr const char* kDuplicateContact = "Există deja un contact cu acest CUI pentru această companie.";

}  // namespace tavorin::db
