/*
 * Keeps the one registered source in a function-local static, built on first use so that
 * registrars in other files can run during static initialisation, and asks it for the carried
 * amount.
 */
#include "ledger/vat_carry.h"

#include <mutex>
#include <stdexcept>
#include <utility>

namespace tavorin::ledger {

namespace {

struct Registry {
  std::mutex mu;
  VatCarrySource source;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

VatCarryRegistrar::VatCarryRegistrar(VatCarrySource source) {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  if (r.source) throw std::logic_error("the carried VAT source is registered twice");
  r.source = std::move(source);
}

std::int64_t carried_recoverable_vat(db::Connection& read, std::string_view company_id, std::string_view period_from) {
  VatCarrySource source;
  {
    auto& r = registry();
    std::lock_guard lk(r.mu);
    // Copied so that the call below runs with the mutex released.
    source = r.source;
  }
  if (!source) return 0;
  const std::int64_t carried = source(read, company_id, period_from);
  return carried > 0 ? carried : 0;
}

}  // namespace tavorin::ledger
