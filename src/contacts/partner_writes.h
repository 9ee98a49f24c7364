#pragma once
// Partners brought in by other domains (the CSV imports): the partner's
// checks and row of the contact store on the caller's transaction, and the
// company's partners as the imports match them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contacts.h"
#include "db/sqlite.h"

namespace tavorin::db {

struct NewPartner {
  std::string company_id;
  std::string contact_type;  // CUSTOMER, SUPPLIER or BOTH
  std::optional<std::string> cui;
  std::string legal_name;
  std::optional<std::string> address, city, county, email, phone;
  // Absent: the partner page's defaults.
  std::optional<bool> vat_payer, is_individual;
  std::optional<std::string> country;
};

// The same checks and row as a partner created on the partners page (own
// company, control digit, one partner per code key), on the caller's open
// transaction. AppError Validation for a refusal.
Contact add_partner(Connection& c, const NewPartner& p);

// A partner of the company as the imports match it: its code, when it has
// one, and its name.
struct PartnerKey {
  std::string id;
  std::optional<std::string> cui;
  std::string legal_name;
};
std::vector<PartnerKey> list_partner_keys(Connection& c, std::string_view company_id);

}  // namespace tavorin::db
