#include "contacts/partner_writes.h"

#include "contacts/contacts_store.h"
#include "contacts/partner_batch.h"
#include <string>

namespace tavorin::db {

Contact add_partner(Connection& c, const NewPartner& p) {
  require_transaction(c, "add_partner");
  return insert_contact(c, partner_input(p));
}

namespace {

// The keys of the company's partners the statement's filter leaves, in the order they were made.
std::vector<PartnerKey> read_partner_keys(Connection& c, std::string_view company_id, std::string_view filter) {
  auto st = c.prepare("SELECT id, cui, legal_name FROM contacts WHERE company_id = ?1" + std::string(filter) +
                      " ORDER BY created_at, id");
  st.bind(1, company_id);
  std::vector<PartnerKey> out;
  while (st.step()) {
    PartnerKey k;
    k.id = st.get_text(0);
    if (!st.is_null(1)) k.cui = st.get_text(1);
    k.legal_name = st.get_text(2);
    out.push_back(std::move(k));
  }
  return out;
}

}  // namespace

std::vector<PartnerKey> list_partner_keys(Connection& c, std::string_view company_id) {
  return read_partner_keys(c, company_id, "");
}

std::vector<PartnerKey> list_uncoded_partner_keys(Connection& c, std::string_view company_id) {
  // Every blank text::trim takes (SQL's trim alone takes only spaces).
  return read_partner_keys(c, company_id,
                           " AND (cui IS NULL OR trim(cui, char(32, 9, 10, 11, 12, 13, 133, 160, 5760, 8192, 8193, "
                           "8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8202, 8232, 8233, 8239, 8287, 12288)) = '')");
}

}  // namespace tavorin::db
