// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kAssetDepreciation("asset_depreciation", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM asset_depreciation WHERE id = ?1", id);
});
const cmd::door::IdKind kAssetRevaluations("asset_revaluations", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM asset_revaluations WHERE id = ?1", id);
});
const cmd::door::IdKind kAssetTransactions("asset_transactions", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM asset_transactions WHERE id = ?1", id);
});
const cmd::door::IdKind kFixedAssets("fixed_assets", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM fixed_assets WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
