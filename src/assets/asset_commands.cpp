// The commands of the fixed-asset register: the register itself, the fiscal
// schedule, the monthly depreciation run, revaluation and disposal.
#include "assets/acquisition_links.h"
#include "assets/fixed_assets.h"
#include "commands/families.h"
#include "state/app_state.h"

namespace tavorin::cmd {

namespace {

// The handlers here hand over the pool, not a connection, because the register functions take
// connections from it themselves. The store's writes need an open transaction, which therefore has
// to be opened below this layer.
Json create_fixed_asset(Ctx&, AppState& s, std::string company_id, assets::FixedAssetInput input) {
  return assets::create_fixed_asset(*s.pool, company_id, input).to_json();
}

// The command takes the id before the company, while the register function takes the company
// first. Both are strings, so swapped arguments would still compile.
Json update_fixed_asset(Ctx&, AppState& s, std::string id, std::string company_id, assets::FixedAssetInput input) {
  return assets::update_fixed_asset(*s.pool, company_id, id, input).to_json();
}

Json delete_fixed_asset(Ctx&, AppState& s, std::string id, std::string company_id) {
  assets::delete_fixed_asset(*s.pool, company_id, id);
  // A command with nothing to report answers JSON null.
  return nullptr;
}

Json list_fixed_assets(Ctx&, AppState& s, std::string company_id) {
  // Starting from an explicit array makes a company without assets answer [] instead of null,
  // which is what a default Json value would be.
  Json out = Json::array();
  for (const auto& a : assets::list_fixed_assets(*s.pool, company_id)) out.push_back(a.to_json());
  return out;
}

Json get_asset_fiscal_schedule(Ctx&, AppState& s, std::string company_id, std::string asset_id) {
  Json out = Json::array();
  for (const auto& r : assets::asset_fiscal_schedule(*s.pool, company_id, asset_id)) {
    // The schedule rows are turned into JSON by hand, so these key names are part of the command's
    // answer and a new field has to be added here to reach the caller.
    Json o;
    o["year"] = r.year;
    o["fiscalAmount"] = r.fiscal_amount;
    o["bookAmount"] = r.book_amount;
    o["tempDiff"] = r.temp_diff;
    out.push_back(std::move(o));
  }
  return out;
}

Json run_depreciation(Ctx&, AppState& s, std::string company_id, std::string period_from, std::string period_to) {
  return assets::run_depreciation(*s.pool, company_id, period_from, period_to).to_json();
}

Json revalue_fixed_asset(Ctx&, AppState& s, std::string company_id, std::string asset_id, std::string fair_value,
                         std::string revaluation_date) {
  return assets::revalue_fixed_asset(*s.pool, company_id, asset_id, fair_value, revaluation_date).to_json();
}

// An absent asset_id is passed on as an empty optional, so the register function can tell "no
// asset named" from a given id.
Json list_asset_revaluations(Ctx&, AppState& s, std::string company_id, std::optional<std::string> asset_id) {
  Json out = Json::array();
  for (const auto& r : assets::list_asset_revaluations(*s.pool, company_id, asset_id)) out.push_back(r.to_json());
  return out;
}

Json dispose_asset(Ctx&, AppState& s, std::string company_id, std::string asset_id, std::string disposal_date) {
  assets::dispose_asset(*s.pool, company_id, asset_id, disposal_date);
  return nullptr;
}

// The line of a received invoice a card would be tied to, as the purchase
// books it: what the form fills in from it.
Json get_received_line_for_fixed_asset(Ctx&, AppState& s, std::string company_id, std::string received_invoice_id,
                                   std::int64_t position) {
  // The line lookup takes a connection and not the pool, so one is acquired here. The local handle
  // keeps it until the answer has been built.
  auto c = s.pool->acquire();
  return assets::invoice_line_in_books(*c, company_id, received_invoice_id, position).to_json();
}

// The lines of received invoices that already book the acquisition a card
// would book, asked by the form before it saves.
Json check_fixed_asset_acquisition(Ctx&, AppState& s, std::string company_id, assets::FixedAssetInput input) {
  return assets::acquisitions_in_books_for_input(*s.pool, company_id, input);
}

// Each name list follows its handler's parameters in order, starting at the AppState, since Ctx
// has no entry. For dispose_asset, "companyId", "assetId" and "disposalDate" stand for company_id,
// asset_id and disposal_date. A parameter added, removed or moved in a handler needs the same
// change here.
void register_asset_commands(CommandTable& t) {
  t.add("create_fixed_asset", Mode::Async, create_fixed_asset, {"state", "companyId", "input"});
  t.add("update_fixed_asset", Mode::Async, update_fixed_asset, {"state", "id", "companyId", "input"});
  t.add("delete_fixed_asset", Mode::Async, delete_fixed_asset, {"state", "id", "companyId"});
  t.add("list_fixed_assets", Mode::Async, list_fixed_assets, {"state", "companyId"});
  t.add("get_asset_fiscal_schedule", Mode::Async, get_asset_fiscal_schedule, {"state", "companyId", "assetId"});
  t.add("run_depreciation", Mode::Async, run_depreciation, {"state", "companyId", "periodFrom", "periodTo"});
  t.add("revalue_fixed_asset", Mode::Async, revalue_fixed_asset,
        {"state", "companyId", "assetId", "fairValue", "revaluationDate"});
  t.add("list_asset_revaluations", Mode::Async, list_asset_revaluations, {"state", "companyId", "assetId"});
  t.add("get_received_line_for_fixed_asset", Mode::Async, get_received_line_for_fixed_asset,
        {"state", "companyId", "receivedInvoiceId", "position"});
  t.add("check_fixed_asset_acquisition", Mode::Async, check_fixed_asset_acquisition, {"state", "companyId", "input"});
  t.add("dispose_asset", Mode::Async, dispose_asset, {"state", "companyId", "assetId", "disposalDate"});
}

}  // namespace

// Constructing this object during static initialisation hands over the family's registering
// function, so nothing has to call register_asset_commands by name.
const FamilyRegistrar kAssetsFamily("assets", register_asset_commands);

}  // namespace tavorin::cmd
