/*
 * Answers questions about a company's locked months from the period_locks table, without changing
 * it. The queries run on the caller's connection, so inside a transaction they see its own
 * uncommitted locks; the Pool overload borrows a connection for one lookup and does not.
 */
#include "db/period_locks.h"

namespace tavorin::db {

bool period_lock_exists(Connection& conn, std::string_view company_id, std::string_view period) {
  auto st = conn.cached("SELECT 1 FROM period_locks WHERE company_id = ?1 AND period = ?2 LIMIT 1");
  st.bind(1, company_id).bind(2, period);
  return st.step();
}

bool period_lock_exists(Pool& pool, std::string_view company_id, std::string_view period) {
  auto c = pool.acquire();
  return period_lock_exists(*c, company_id, period);
}

std::optional<std::string> period_lock_source(Connection& conn, std::string_view company_id,
                                              std::string_view period) {
  auto st = conn.cached("SELECT source FROM period_locks WHERE company_id = ?1 AND period = ?2 LIMIT 1");
  st.bind(1, company_id).bind(2, period);
  // No row means the month is open, told apart from a lock by nullopt.
  if (!st.step()) return std::nullopt;
  return st.get_text(0);
}

std::map<std::string, std::int64_t> period_locks_of_source(Connection& conn, std::string_view company_id,
                                                           std::string_view source) {
  auto st = conn.cached("SELECT period, locked_at FROM period_locks WHERE company_id = ?1 AND source = ?2");
  st.bind(1, company_id).bind(2, source);
  // Keyed by month, so "YYYY-MM" texts come out in calendar order; no match gives an empty map.
  std::map<std::string, std::int64_t> out;
  while (st.step()) out[st.get_text(0)] = st.get_int(1);
  return out;
}

}  // namespace tavorin::db
