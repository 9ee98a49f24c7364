// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Lists what the commands for capital goods and their VAT adjustments take, tying each record id
// to the table it must come from. The asset points at fixed_assets, while the other ids point at
// capital_goods, even when the command lists adjustments, because it is the parent good that is
// named. The adjustment year is a Count from 1 to 20, a position in a series and not a calendar
// year: 5 fits, 2025 does not. The deducted VAT states a floor of 0 in its row, whereas the base
// value leaves both bounds out.
const Rows kRows({
    {"create_capital_good", "input.companyId", Kind::Company},
    {"create_capital_good", "input.assetId", Kind::Id, nullptr, "fixed_assets"},
    {"create_capital_good", "input.acquisitionDate", Kind::Date, "Data achiziției"},
    {"create_capital_good", "input.baseValue", Kind::Amount, "Valoare de bază"},
    {"create_capital_good", "input.description", Kind::Text, "Descriere", nullptr, nullptr, "500"},
    {"create_capital_good", "input.kind", Kind::Text, "Tipul bunului", nullptr, nullptr, "50"},
    {"create_capital_good", "input.vatDeducted", Kind::Amount, "TVA dedusă", nullptr, "0"},
    {"create_capital_good", "input.notes", Kind::Text, "Note", nullptr, nullptr, "1000"},
    {"list_capital_goods", "companyId", Kind::Company},
    {"delete_capital_good", "id", Kind::Id, nullptr, "capital_goods"},
    {"delete_capital_good", "companyId", Kind::Company},
    {"record_capital_good_adjustment", "input.companyId", Kind::Company},
    {"record_capital_good_adjustment", "input.capitalGoodId", Kind::Id, nullptr, "capital_goods"},
    {"record_capital_good_adjustment", "input.year", Kind::Count, "Anul ajustării", nullptr, "1", "20"},
    {"record_capital_good_adjustment", "input.newDeductionPct", Kind::Percent, "Procentul de deducere nou"},
    {"record_capital_good_adjustment", "input.period", Kind::Month, "Perioada"},
    {"record_capital_good_adjustment", "input.notes", Kind::Text, "Note", nullptr, nullptr, "1000"},
    {"list_capital_good_adjustments", "capitalGoodId", Kind::Id, nullptr, "capital_goods"},
    {"list_capital_good_adjustments", "companyId", Kind::Company},
    {"capital_good_period_adjustment", "companyId", Kind::Company},
    {"capital_good_period_adjustment", "period", Kind::Month, "Perioada"},
});

}  // namespace
}  // namespace tavorin::cmd::door
