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

}  // namespace tavorin::db
