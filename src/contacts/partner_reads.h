#pragma once
// The partners' read functions for the other domains: a partner's fiscal code
// and name looked up by id, as the journals and the bank matching name the
// partner of an invoice. Read leniently: a column that is not text is none or
// empty. A failing statement throws db::Error. Implemented in
// partner_reads_store.cpp.
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::contacts {

// The partner's fiscal code as stored; none when it is not text or there is
// no such partner.
std::optional<std::string> partner_cui(db::Connection& conn, std::string_view contact_id);

struct PartnerNameCode {
  std::string legal_name, cui;  // "" when not text or there is no such partner
};
PartnerNameCode partner_name_code(db::Connection& conn, std::string_view contact_id);

}  // namespace tavorin::contacts
