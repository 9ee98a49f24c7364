// The commands of the register of cheques and promissory notes.
#include "commands/families.h"
#include "payments/instruments.h"

namespace tavorin::cmd {

namespace {

using payments::Move;

// A company without instruments gets an empty array, not null. The rows keep the order the store's
// query gives them.
Json list_payment_instruments(Ctx&, AppState& state, std::string company_id) {
  Json out = Json::array();
  for (const auto& r : payments::list_payment_instruments(*state.pool, company_id))
    out.push_back(payments::instrument_json(r));
  return out;
}

// The lookup takes both ids, so an instrument of another company is answered as not found, just
// like an unknown id.
Json get_payment_instrument(Ctx&, AppState& state, std::string id, std::string company_id) {
  return payments::instrument_json(payments::load_payment_instrument(*state.pool, id, company_id));
}

Json create_payment_instrument(Ctx&, AppState& state, payments::CreatePaymentInstrumentArgs args) {
  return payments::instrument_json(payments::create_payment_instrument(*state.pool, args));
}

Json update_payment_instrument(Ctx&, AppState& state, payments::UpdatePaymentInstrumentArgs args) {
  return payments::instrument_json(payments::update_payment_instrument(*state.pool, args));
}

// The step is a template argument, so the four moves share one body and still register as plain
// functions. The state and direction each one demands are checked in move_payment_instrument, not
// here.
template <Move M>
Json move(Ctx&, AppState& state, std::string id, std::string company_id, std::string date) {
  return payments::instrument_json(payments::move_payment_instrument(*state.pool, M, id, company_id, date));
}

Json discount_payment_instrument(Ctx&, AppState& state, payments::DiscountArgs args) {
  return payments::instrument_json(payments::discount_payment_instrument(*state.pool, args));
}

// JSON null means the delete went through: an unknown instrument or a locked month throws before
// the return.
Json delete_payment_instrument(Ctx&, AppState& state, std::string id, std::string company_id) {
  payments::delete_payment_instrument(*state.pool, id, company_id);
  return nullptr;
}

void register_instrument_commands(CommandTable& t) {
  // The names stand in the order of the parameters after Ctx. Where id and companyId are both
  // strings, the compiler would not notice a swap.
  t.add("list_payment_instruments", Mode::Async, list_payment_instruments, {"state", "companyId"});
  t.add("get_payment_instrument", Mode::Async, get_payment_instrument, {"state", "id", "companyId"});
  t.add("create_payment_instrument", Mode::Async, create_payment_instrument, {"state", "args"});
  t.add("update_payment_instrument", Mode::Async, update_payment_instrument, {"state", "args"});
  // Shared by the four instantiations of move, whose parameters are the same.
  const std::vector<std::string> move_keys = {"state", "id", "companyId", "date"};
  t.add("deposit_payment_instrument", Mode::Async, move<Move::Deposit>, move_keys);
  t.add("collect_payment_instrument", Mode::Async, move<Move::Collect>, move_keys);
  t.add("dishonor_payment_instrument", Mode::Async, move<Move::Dishonor>, move_keys);
  t.add("pay_payment_instrument", Mode::Async, move<Move::Pay>, move_keys);
  t.add("discount_payment_instrument", Mode::Async, discount_payment_instrument, {"state", "args"});
  t.add("delete_payment_instrument", Mode::Async, delete_payment_instrument, {"state", "id", "companyId"});
}

}  // namespace

// Nothing here calls register_instrument_commands directly; it is reached through this object,
// built during static initialization.
const FamilyRegistrar kInstrumentFamily("payment_instruments", register_instrument_commands);

}  // namespace tavorin::cmd
