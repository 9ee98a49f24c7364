// The VAT-rate catalogue: the rates the document editors offer, kept for
// every company alike, and the legal note of a rate on a document's day.
#include "commands/families.h"
#include "db/pool.h"
#include "db/row.h"
#include "support/clock.h"
#include "support/ids.h"
#include "vat_rates/vat_rates.h"
#include "vat_rates/vat_rates_store.h"

namespace tavorin::cmd {

namespace {

namespace store = vat_rates::store;

// decode fills the fields by position, so its list must keep the declaration order; swapping rate
// and label would still compile. Missing options get their defaults in create_vat_rate.
struct VatRateInput {
  std::string rate, label;
  std::optional<bool> active;
  std::optional<std::int64_t> sort_order;
  static VatRateInput decode(const Json& v) {
    args::expect_object(v, "VatRateInput");
    return {args::field<std::string>(v, "rate"), args::field<std::string>(v, "label"),
            args::field<std::optional<bool>>(v, "active"), args::field<std::optional<std::int64_t>>(v, "sortOrder")};
  }
};

// An empty option means "keep what is stored", so false for active and 0 for sortOrder are real
// new values, not missing ones.
struct UpdateVatRateInput {
  std::optional<std::string> rate, label;
  std::optional<bool> active;
  std::optional<std::int64_t> sort_order;
  static UpdateVatRateInput decode(const Json& v) {
    args::expect_object(v, "UpdateVatRateInput");
    return {args::field<std::optional<std::string>>(v, "rate"), args::field<std::optional<std::string>>(v, "label"),
            args::field<std::optional<bool>>(v, "active"), args::field<std::optional<std::int64_t>>(v, "sortOrder")};
  }
};

// Gives the commands one answer for an unknown id. Inside a transaction it runs before the first
// write, so the throw leaves nothing half done.
store::VatRateRow load_or_refuse(db::Connection& c, std::string_view id) {
  auto row = store::load(c, id);
  if (!row) throw AppError::not_found();
  return *row;
}

// Without activeOnly the whole catalogue is listed, inactive rates included.
Json list_vat_rates(Ctx&, AppState& state, std::optional<bool> active_only) {
  auto c = state.pool->acquire();
  return store::list_json(*c, active_only.value_or(false));
}

Json get_vat_rate(Ctx&, AppState& state, std::string id) {
  auto c = state.pool->acquire();
  return store::row_json(load_or_refuse(*c, id));
}

// The checks are the page's, in its order: a catalogue entry that reaches the
// invoice editor is a rate it can put on a line.
Json create_vat_rate(Ctx&, AppState& state, VatRateInput input) {
  // Runs before an id is made or a transaction opened, so a refused entry never reaches the
  // database. Both texts are passed in, which the two dereferences below rely on.
  const auto texts = vat_rates::checked_entry(input.rate, input.label);
  store::VatRateRow row;
  row.id = new_id();
  row.rate = *texts.rate;
  row.label = *texts.label;
  row.active = input.active.value_or(true);
  row.sort_order = input.sort_order.value_or(0);
  row.created_at = now_unix();
  // The new row is read back in the same transaction, so the answer shows what was stored, with no
  // other change in between.
  return db::with_transaction(*state.pool, [&](db::Connection& c) {
    store::insert(c, row);
    return store::row_json(load_or_refuse(c, row.id));
  });
}

Json update_vat_rate(Ctx&, AppState& state, std::string id, UpdateVatRateInput input) {
  // These views point into input, which lives until the command returns. An empty one tells
  // checked_entry that the field was not given.
  std::optional<std::string_view> rate, label;
  if (input.rate) rate = *input.rate;
  if (input.label) label = *input.label;
  const auto texts = vat_rates::checked_entry(rate, label);
  return db::with_transaction(*state.pool, [&](db::Connection& c) {
    // The full row is loaded, the given fields are laid over it and the row is handed back to the
    // store. With only sortOrder 7 given, a row at 3 moves to 7 and keeps its rate, label and
    // activity. Loading and writing share one transaction so that a field not given cannot
    // overwrite a newer value with an old one.
    store::VatRateRow row = load_or_refuse(c, id);
    if (texts.rate) row.rate = *texts.rate;
    if (texts.label) row.label = *texts.label;
    if (input.active) row.active = *input.active;
    if (input.sort_order) row.sort_order = *input.sort_order;
    store::update(c, row);
    return store::row_json(load_or_refuse(c, id));
  });
}

Json set_vat_rate_active(Ctx&, AppState& state, std::string id, bool active) {
  return db::with_transaction(*state.pool, [&](db::Connection& c) {
    // Called only for its not-found error; its result is dropped, and the row is loaded again
    // after the change for the answer.
    load_or_refuse(c, id);
    store::set_active(c, id, active);
    return store::row_json(load_or_refuse(c, id));
  });
}

Json delete_vat_rate(Ctx&, AppState& state, std::string id) {
  db::with_transaction(*state.pool, [&](db::Connection& c) {
    load_or_refuse(c, id);
    // The number of removed rows is checked as well, so null is answered only when a row was
    // really deleted.
    if (store::remove(c, id) == 0) throw AppError::not_found();
  });
  return nullptr;
}

// Works from its arguments alone, without the pool, so the rate need not be in the stored
// catalogue.
Json vat_rate_note(Ctx&, AppState&, std::int64_t rate_pct, std::string issue_date) {
  return db::json_or_null(vat_rates::vat_rate_note(rate_pct, issue_date));
}

// The names follow each handler's parameters after Ctx, in order. The entry for vat_rate_note
// lists state too, because the handler takes it even though it does not use it.
void register_vat_rate_commands(CommandTable& t) {
  t.add("list_vat_rates", Mode::Async, list_vat_rates, {"state", "activeOnly"});
  t.add("get_vat_rate", Mode::Async, get_vat_rate, {"state", "id"});
  t.add("create_vat_rate", Mode::Async, create_vat_rate, {"state", "input"});
  t.add("update_vat_rate", Mode::Async, update_vat_rate, {"state", "id", "input"});
  t.add("set_vat_rate_active", Mode::Async, set_vat_rate_active, {"state", "id", "active"});
  t.add("delete_vat_rate", Mode::Async, delete_vat_rate, {"state", "id"});
  t.add("vat_rate_note", Mode::Async, vat_rate_note, {"state", "ratePct", "issueDate"});
}

}  // namespace

const FamilyRegistrar kVatRatesFamily("vat_rates", register_vat_rate_commands);

}  // namespace tavorin::cmd
