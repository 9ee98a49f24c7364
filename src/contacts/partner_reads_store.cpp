/*
 * Reads partners from the contacts table on the connection the caller hands in. The three lookups
 * by id take at most one row, and answer a missing partner with none or with empty texts. The two
 * reads by company walk their rows in a loop; the expense account one matches codes by their
 * reduced key, where the others pass the code on as stored.
 */
#include "contacts/partner_reads.h"

#include "db/row.h"
#include "support/fiscal_code.h"
#include "support/text.h"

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

std::optional<PartnerHeading> partner_heading(db::Connection& conn, std::string_view contact_id) {
  auto st = conn.cached("SELECT c.legal_name, c.cui, c.city FROM contacts c WHERE c.id = ?1");
  st.bind(1, contact_id);
  if (!st.step()) return std::nullopt;
  return PartnerHeading{db::text_or_empty(st, 0), db::text_or_empty(st, 1), db::text_or_empty(st, 2)};
}

std::vector<PartnerTerm> partner_payment_terms(db::Connection& conn, std::string_view company_id) {
  auto st = conn.cached("SELECT c.cui, c.payment_term_days FROM contacts c WHERE c.company_id = ?1 AND c.cui IS NOT NULL");
  st.bind(1, company_id);
  std::vector<PartnerTerm> out;
  while (st.step()) {
    std::string cui = db::text_or_empty(st, 0);
    // The query drops only NULL codes; an empty or non-text one arrives here as "" and is left out
    // too.
    if (cui.empty()) continue;
    out.push_back({std::move(cui), db::int_or_zero(st, 1)});
  }
  return out;
}

std::optional<std::string> supplier_expense_account(db::Connection& conn, std::string_view company_id,
                                                    std::string_view issuer_cui) {
  const std::string key = fiscal::cui_match_key(issuer_cui);
  // A code without a key names nobody. Going on would let an unkeyed row whose own code also
  // reduces to nothing compare equal below.
  if (key.empty()) return std::nullopt;
  // The partner stored under the key (at most one: the key is unique in the
  // company) and those stored without one, whose key is their code's own.
  auto st = conn.cached(
      "SELECT c.cui, c.cui_key, c.default_expense_account FROM contacts c WHERE c.rowid IN ("
      "SELECT rowid FROM contacts WHERE company_id = ?1 AND cui_key = ?2 UNION "
      "SELECT rowid FROM contacts INDEXED BY idx_contacts_company_unkeyed WHERE company_id = ?1 AND cui_key IS NULL "
      "AND cui IS NOT NULL) AND TRIM(COALESCE(c.default_expense_account, '')) != '' "
      "ORDER BY c.contact_type = 'CUSTOMER', c.created_at, c.id");
  st.bind(1, company_id).bind(2, key);
  std::optional<std::string> out;
  // BOTH sorts with the suppliers, since the comparison with 'CUSTOMER' gives 0 for either.
  // Partners with a blank account are already filtered out, so the first row whose key agrees is
  // the answer.
  while (st.step()) {
    const auto stored_key = db::text_or_none(st, 1);
    if ((stored_key ? *stored_key : fiscal::cui_match_key(db::text_or_empty(st, 0))) != key) continue;
    out = text::trim(db::text_or_empty(st, 2));
    break;
  }
  // The loop may break with rows left, so the cached statement is reset before returning.
  st.reset();
  return out;
}

}  // namespace tavorin::contacts
