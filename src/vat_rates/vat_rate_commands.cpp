// The read of the VAT-rate catalogue that the rate choices of the forms use.
#include "commands/families.h"
#include "vat_rates/vat_rates_store.h"

namespace tavorin::cmd {

namespace {

Json list_vat_rates(Ctx&, AppState& state, std::optional<bool> active_only) {
  auto c = state.pool->acquire();
  return vat_rates::store::list_json(*c, active_only.value_or(false));
}

void register_vat_rate_commands(CommandTable& t) {
  t.add("list_vat_rates", Mode::Async, list_vat_rates, {"state", "activeOnly"});
}

}  // namespace

const FamilyRegistrar kVatRatesFamily("vat_rates", register_vat_rate_commands);

}  // namespace tavorin::cmd
