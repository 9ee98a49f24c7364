// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"create_capital_good", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_capital_good", "input.assetId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_capital_good", "input.acquisitionDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"create_capital_good", "input.baseValue", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"list_capital_goods", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_capital_good", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_capital_good", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"record_capital_good_adjustment", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"record_capital_good_adjustment", "input.capitalGoodId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"record_capital_good_adjustment", "input.year", Kind::Free, nullptr, "a year its handler bounds"},
    {"record_capital_good_adjustment", "input.newDeductionPct", Kind::Free, nullptr, "a percentage its handler bounds"},
    {"list_capital_good_adjustments", "capitalGoodId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"list_capital_good_adjustments", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"capital_good_period_adjustment", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
