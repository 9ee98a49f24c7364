/*
 * Lists company ids over a pooled connection; a NULL is_active counts as inactive, and no match
 * gives an empty vector.
 */
#include "db/companies.h"

namespace tavorin::db {

std::vector<std::string> list_active_company_ids(Pool& pool) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT id FROM companies WHERE is_active = 1 ORDER BY legal_name");
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

}  // namespace tavorin::db
