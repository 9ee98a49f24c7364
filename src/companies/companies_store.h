#pragma once
// The SQL of the companies: the writes of the company commands, the invoice
// counter's read and the rows the turnover checks add up. The reads of whole
// companies are declared with the record in companies.h. Every write has a
// form that runs on the caller's open transaction (db::require_transaction).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companies/companies.h"
#include "db/sqlite.h"

namespace tavorin::db {

// The stored company (active or not) whose code has this match key
// (fiscal::cui_match_key), so "RO123", " ro123" and "123" are one company.
std::optional<Company> find_company_by_cui_key(Connection& c, std::string_view key);

// A new row from the record: id, code and the fields of a creation (legal and
// trade name, registry number, VAT payer, address, city, county, postal code,
// country, e-mail, phone, IBAN, bank, invoice series, tax regime), created
// and updated at `at`.
void insert_company_row(Connection& c, const Company& co, std::int64_t at);
// Brings back the company `co.id` with the fields of a creation, active again.
void revive_company_row(Connection& c, const Company& co, std::int64_t at);
// Writes every editable field of `co` (all but the code, the counter and the
// creation time) into the row `co.id`.
void update_company_row(Connection& c, const Company& co, std::int64_t at);
// Writes who signs the declarations and the CAEN code of `co.id` (a creation's
// second step, inside its transaction).
void set_company_profile(Connection& c, const Company& co);
// Sets the invoice counter: the next invoice takes `last` + 1.
void set_last_invoice_number(Connection& c, std::string_view company_id, std::int64_t last);
// Marks the company inactive; answers the rows changed (0: no such company).
int deactivate_company(Connection& c, std::string_view company_id, std::int64_t at);
int deactivate_company(Pool& pool, std::string_view company_id, std::int64_t at);

// The last invoice number taken; none when there is no such company.
std::optional<std::int64_t> last_invoice_number(Pool& pool, std::string_view company_id);

}  // namespace tavorin::db
