#pragma once
// The company's partners and products as the D406 master files list them,
// streamed by name. Lenient reads (a text of another class is empty);
// db::Error on a failing statement.
#include <functional>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::contacts {

struct SaftContactRow {
  std::string_view id, contact_type, cui, legal_name, address, city, county, country, iban, postal_code;
};
// Every contact of the company by legal name (then id); country "RO" when not text.
void for_each_saft_contact(db::Connection& c, std::string_view company_id,
                           const std::function<void(const SaftContactRow&)>& f);

}  // namespace tavorin::contacts
