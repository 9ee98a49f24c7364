// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// A date the asset's card cannot hold is refused in the words its form has
// always used.
const Rows kRows({
    {"create_fixed_asset", "companyId", Kind::Company},
    {"create_fixed_asset", "input.assetCode", Kind::Text, "Cod", "", nullptr, "50"},
    {"create_fixed_asset", "input.accountId", Kind::Text, "Cont (21x)", "", nullptr, "20"},
    {"create_fixed_asset", "input.description", Kind::Text, "Descriere", "", nullptr, "500"},
    {"create_fixed_asset", "input.valuationClass", Kind::Text, "Clasa de evaluare", "", nullptr, "50"},
    {"create_fixed_asset", "input.supplierId", Kind::Id, "Furnizorul", "contacts"},
    {"create_fixed_asset", "input.supplierName", Kind::Text, "Furnizor", "", nullptr, "200"},
    {"create_fixed_asset", "input.dateOfAcquisition", Kind::Date, "Data achiziției invalidă — folosiți formatul AAAA-LL-ZZ."},
    {"create_fixed_asset", "input.startUpDate", Kind::Date, "Data punerii în funcțiune invalidă — folosiți formatul AAAA-LL-ZZ."},
    {"create_fixed_asset", "input.acquisitionCost", Kind::Amount, "Costul"},
    {"create_fixed_asset", "input.lifeMonths", Kind::Free, nullptr, "months of life: its handler refuses below 1 and above 1200 in the card's own words"},
    {"create_fixed_asset", "input.depreciationMethod", Kind::Text, "Metoda de amortizare", "", nullptr, "50"},
    {"create_fixed_asset", "input.depreciationPct", Kind::Percent, "Procentul de amortizare"},
    {"create_fixed_asset", "input.disposalDate", Kind::Date, "Data scoaterii din uz invalidă — folosiți formatul AAAA-LL-ZZ."},
    {"create_fixed_asset", "input.fiscalMethod", Kind::Text, "Metoda fiscală", "", nullptr, "50"},
    {"create_fixed_asset", "input.subgroup", Kind::Text, "Subgrupa catalog", "", nullptr, "20"},
    {"create_fixed_asset", "input.acquisitionSource", Kind::Text, "Proveniență", "", nullptr, "20"},
    {"create_fixed_asset", "input.active", Kind::Free, nullptr, "a yes or no, read by the decoder as a JSON boolean"},
    {"create_fixed_asset", "input.isNew", Kind::Free, nullptr, "a yes or no, read by the decoder as a JSON boolean"},
    {"update_fixed_asset", "id", Kind::Id, nullptr, "fixed_assets"},
    {"update_fixed_asset", "companyId", Kind::Company},
    {"update_fixed_asset", "input.assetCode", Kind::Text, "Cod", "", nullptr, "50"},
    {"update_fixed_asset", "input.accountId", Kind::Text, "Cont (21x)", "", nullptr, "20"},
    {"update_fixed_asset", "input.description", Kind::Text, "Descriere", "", nullptr, "500"},
    {"update_fixed_asset", "input.valuationClass", Kind::Text, "Clasa de evaluare", "", nullptr, "50"},
    {"update_fixed_asset", "input.supplierId", Kind::Id, "Furnizorul", "contacts"},
    {"update_fixed_asset", "input.supplierName", Kind::Text, "Furnizor", "", nullptr, "200"},
    {"update_fixed_asset", "input.dateOfAcquisition", Kind::Date, "Data achiziției invalidă — folosiți formatul AAAA-LL-ZZ."},
    {"update_fixed_asset", "input.startUpDate", Kind::Date, "Data punerii în funcțiune invalidă — folosiți formatul AAAA-LL-ZZ."},
    {"update_fixed_asset", "input.acquisitionCost", Kind::Amount, "Costul"},
    {"update_fixed_asset", "input.lifeMonths", Kind::Free, nullptr, "months of life: its handler refuses below 1 and above 1200 in the card's own words"},
    {"update_fixed_asset", "input.depreciationMethod", Kind::Text, "Metoda de amortizare", "", nullptr, "50"},
    {"update_fixed_asset", "input.depreciationPct", Kind::Percent, "Procentul de amortizare"},
    {"update_fixed_asset", "input.disposalDate", Kind::Date, "Data scoaterii din uz invalidă — folosiți formatul AAAA-LL-ZZ."},
    {"update_fixed_asset", "input.fiscalMethod", Kind::Text, "Metoda fiscală", "", nullptr, "50"},
    {"update_fixed_asset", "input.subgroup", Kind::Text, "Subgrupa catalog", "", nullptr, "20"},
    {"update_fixed_asset", "input.acquisitionSource", Kind::Text, "Proveniență", "", nullptr, "20"},
    {"update_fixed_asset", "input.active", Kind::Free, nullptr, "a yes or no, read by the decoder as a JSON boolean"},
    {"update_fixed_asset", "input.isNew", Kind::Free, nullptr, "a yes or no, read by the decoder as a JSON boolean"},
    {"delete_fixed_asset", "id", Kind::Id, nullptr, "fixed_assets"},
    {"delete_fixed_asset", "companyId", Kind::Company},
    {"list_fixed_assets", "companyId", Kind::Company},
    {"get_asset_fiscal_schedule", "companyId", Kind::Company},
    {"get_asset_fiscal_schedule", "assetId", Kind::Id, nullptr, "fixed_assets"},
    {"run_depreciation", "companyId", Kind::Company},
    {"run_depreciation", "periodFrom", Kind::Date, "Data de început a perioadei este invalidă — folosiți AAAA-LL-ZZ."},
    {"run_depreciation", "periodTo", Kind::Date, "Data de sfârșit a perioadei este invalidă — folosiți AAAA-LL-ZZ."},
    {"revalue_fixed_asset", "companyId", Kind::Company},
    {"revalue_fixed_asset", "assetId", Kind::Id, nullptr, "fixed_assets"},
    {"revalue_fixed_asset", "fairValue", Kind::Amount, "Valoarea justă"},
    {"revalue_fixed_asset", "revaluationDate", Kind::Date, "Data reevaluării invalidă — folosiți formatul AAAA-LL-ZZ."},
    {"list_asset_revaluations", "companyId", Kind::Company},
    {"list_asset_revaluations", "assetId", Kind::Id, nullptr, "fixed_assets"},
    {"dispose_asset", "companyId", Kind::Company},
    {"dispose_asset", "assetId", Kind::Id, nullptr, "fixed_assets"},
    {"dispose_asset", "disposalDate", Kind::Date, "Data scoaterii din uz este invalidă — folosiți AAAA-LL-ZZ."},
});

}  // namespace
}  // namespace tavorin::cmd::door
