// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"create_fixed_asset", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_fixed_asset", "input.accountId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_fixed_asset", "input.supplierId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_fixed_asset", "input.startUpDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"create_fixed_asset", "input.acquisitionCost", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"create_fixed_asset", "input.depreciationPct", Kind::Free, nullptr, "a percentage its handler bounds"},
    {"create_fixed_asset", "input.disposalDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"update_fixed_asset", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"update_fixed_asset", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"update_fixed_asset", "input.accountId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"update_fixed_asset", "input.supplierId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"update_fixed_asset", "input.startUpDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"update_fixed_asset", "input.acquisitionCost", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"update_fixed_asset", "input.depreciationPct", Kind::Free, nullptr, "a percentage its handler bounds"},
    {"update_fixed_asset", "input.disposalDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"delete_fixed_asset", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_fixed_asset", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_fixed_assets", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_asset_fiscal_schedule", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_asset_fiscal_schedule", "assetId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"run_depreciation", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"run_depreciation", "periodFrom", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"run_depreciation", "periodTo", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"revalue_fixed_asset", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"revalue_fixed_asset", "assetId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"revalue_fixed_asset", "fairValue", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"revalue_fixed_asset", "revaluationDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"list_asset_revaluations", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_asset_revaluations", "assetId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"dispose_asset", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"dispose_asset", "assetId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"dispose_asset", "disposalDate", Kind::Free, nullptr, "a date its handler reads strictly"},
});

}  // namespace
}  // namespace tavorin::cmd::door
