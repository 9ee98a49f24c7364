#include "contacts/partner_reads.h"

#include "db/row.h"

namespace tavorin::contacts {

std::optional<std::string> partner_cui(db::Connection& conn, std::string_view contact_id) {
  auto st = conn.cached("SELECT c.cui FROM contacts c WHERE c.id = ?1");
  st.bind(1, contact_id);
  if (!st.step()) return std::nullopt;
  return db::text_or_none(st, 0);
}

PartnerNameCode partner_name_code(db::Connection& conn, std::string_view contact_id) {
  auto st = conn.cached("SELECT COALESCE(c.legal_name,''), COALESCE(c.cui,'') FROM contacts c WHERE c.id = ?1");
  st.bind(1, contact_id);
  if (!st.step()) return {};
  return {db::text_or_empty(st, 0), db::text_or_empty(st, 1)};
}

}  // namespace tavorin::contacts
