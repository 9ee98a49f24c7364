/*
 * Passes the call straight to the production store, so its callers share the store's date bounds
 * and number format.
 */
#include "production/saft_reads.h"

#include "production/production_store.h"

namespace tavorin::production {

std::unordered_map<std::string, std::string> saft_order_numbers(db::Connection& c, std::string_view company_id,
                                                                std::string_view from, std::string_view to) {
  return store::order_numbers(c, company_id, from, to);
}

}  // namespace tavorin::production
