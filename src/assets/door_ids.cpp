// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kAssetDepreciation("asset_depreciation", "asset_depreciation");
const cmd::door::IdKind kAssetRevaluations("asset_revaluations", "asset_revaluations");
const cmd::door::IdKind kAssetTransactions("asset_transactions", "asset_transactions");
const cmd::door::IdKind kFixedAssets("fixed_assets", "fixed_assets");
}  // namespace
}  // namespace tavorin
