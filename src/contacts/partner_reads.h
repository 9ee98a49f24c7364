#pragma once
// The partners' read functions for the other domains: a partner's fiscal code
// and name looked up by id, as the journals and the bank matching name the
// partner of an invoice. Read leniently: a column that is not text is none or
// empty. A failing statement throws db::Error. Implemented in
// partner_reads_store.cpp.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::contacts {

// The partner's fiscal code as stored; none when it is not text or there is
// no such partner.
std::optional<std::string> partner_cui(db::Connection& conn, std::string_view contact_id);

struct PartnerNameCode {
  std::string legal_name, cui;  // "" when not text or there is no such partner
};
PartnerNameCode partner_name_code(db::Connection& conn, std::string_view contact_id);

// A partner as a register heads its row: name, fiscal code and city ("" when
// not text); none when there is no such partner.
struct PartnerHeading {
  std::string legal_name, cui, city;
};
std::optional<PartnerHeading> partner_heading(db::Connection& conn, std::string_view contact_id);

// The payment term of each of the company's partners that has a fiscal code
// (not NULL, not empty), any contact type, in no particular order: the code
// as stored and the days (0 when NULL or not a whole number).
struct PartnerTerm {
  std::string cui;
  std::int64_t days = 0;
};
std::vector<PartnerTerm> partner_payment_terms(db::Connection& conn, std::string_view company_id);

// The default expense account of the company's supplier with that fiscal code
// (matched by its key, "RO" and blanks aside); none when no such supplier has
// one. Suppliers before customers, then the first made holds the key. Reads
// the partners of that key alone (through the key's index, and the few older
// rows stored without a key), not the company's list.
std::optional<std::string> supplier_expense_account(db::Connection& conn, std::string_view company_id,
                                                    std::string_view issuer_cui);

}  // namespace tavorin::contacts
