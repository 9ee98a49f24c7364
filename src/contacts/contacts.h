#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "companies/companies.h"
#include "db/pool.h"
#include "error/app_error.h"
#include "support/json_text.h"

namespace tavorin::db {

// A business partner of one company: customer, supplier or both.
struct Contact {
  std::string id;
  std::string company_id;
  std::string contact_type;  // "CUSTOMER", "SUPPLIER", "BOTH" as written; passed on unchecked
  std::optional<std::string> cui;
  std::string legal_name;
  bool vat_payer = false;
  bool is_individual = false;
  bool cash_vat = false;
  std::optional<std::string> address;
  std::optional<std::string> city;
  std::optional<std::string> county;
  std::optional<std::string> postal_code;
  std::string country;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> currency;
  std::optional<std::string> iban;
  std::optional<std::string> bank_name;
  std::optional<std::string> swift;
  std::optional<std::int64_t> payment_term_days;
  // The account a supplier's invoices are booked on when a line names no
  // product of the company (rent 612, transport 624); none: the invoice's page.
  std::optional<std::string> default_expense_account;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  // camelCase keys in field order; absent fields as null. The second form
  // moves the texts into the object (long lists build thousands of these).
  Json to_json() const&;
  Json to_json() &&;
};

Contact read_contact_row(const NamedRow& row);
Contact read_contact_row(const Statement& st);
// A row of the store's full contact read (every column of `contacts` in
// table order) written as the JSON
// of Contact::to_json, read by the columns' positions with the same checks as
// the named read, without building the contact: for long lists. Answers the
// legal name (valid until the statement steps on).
std::string_view write_contact_select_row(const Statement& st, support::JsonText& w);

// The contact of that company (the contact store's read, in
// contacts_store.cpp). A contact of another company is as missing as
// one that does not exist: AppError NotFound. db::Error on a failure of the read.
Contact load_contact(Pool& pool, std::string_view contact_id, std::string_view company_id);
Contact load_contact(Connection& conn, std::string_view contact_id, std::string_view company_id);

// Whether the partner exists in that company: the check of every writer that
// stores a partner as a reference (on the writer's own connection).
bool contact_in_company(Connection& c, std::string_view contact_id, std::string_view company_id);

}  // namespace tavorin::db
