#include "ledger/gl_generation_store.h"

#include "db/row.h"

namespace tavorin::ledger::glstore {


std::set<std::string> locked_months(db::Connection& tx, std::string_view company_id) {
  auto st = tx.cached("SELECT period FROM period_locks WHERE company_id = ?1");
  st.bind(1, company_id);
  std::set<std::string> out;
  while (st.step()) out.insert(db::text_or_empty(st, 0));
  return out;
}

std::optional<std::string> delete_journal(db::Connection& tx, std::string_view company_id,
                                          std::string_view source_type, std::string_view source_id) {
  db::require_transaction(tx, "delete_journal");
  auto st = tx.cached(
      "DELETE FROM gl_journal WHERE company_id=?1 AND source_type=?2 AND source_id=?3 RETURNING transaction_date");
  st.bind(1, company_id).bind(2, source_type).bind(3, source_id);
  std::optional<std::string> date;
  while (st.step()) date = db::text_or_empty(st, 0);
  return date;
}

std::vector<std::string> journals_in_range(db::Connection& tx, std::string_view company_id,
                                           std::string_view source_type, std::string_view from, std::string_view to) {
  auto st = tx.cached(
      "SELECT source_id FROM gl_journal WHERE company_id = ?1 AND source_type = ?2 AND "
      "substr(transaction_date,1,10) >= ?3 AND substr(transaction_date,1,10) <= ?4");
  st.bind(1, company_id).bind(2, source_type).bind(3, from).bind(4, to);
  std::vector<std::string> out;
  while (st.step()) out.push_back(db::text_or_empty(st, 0));
  return out;
}

}  // namespace tavorin::ledger::glstore
