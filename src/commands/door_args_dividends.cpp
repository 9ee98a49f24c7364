// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Holds the argument rows for dividend distributions and for the D205 and D207 previews and
// exports, with two date messages shared by name. A preview takes its values directly, while an
// export wraps them in params and adds a destination path. The rows for one command are not always
// together, because the flags are gathered at the end of the table. Check both places before
// adding or removing an argument.
constexpr const char* kDistributionDay = "Data distribuirii trebuie să fie o dată calendaristică validă (AAAA-LL-ZZ).";
// Used for the payment date both when a dividend is created and when its beneficiary is updated,
// so the two commands answer a bad day with the same words.
constexpr const char* kPaymentDay = "Data plății trebuie să fie o dată calendaristică validă (AAAA-LL-ZZ).";

// The text limits of the beneficiary fields are written once for creating and once for updating,
// and must be kept equal by hand: a name may take 200 characters in both, a note 1000. The update
// has no row for the gross amount or the distribution date, only for the payment date, the note
// and the beneficiary's data. Note that skipDukOverride stands beside params and not inside it, so
// its path has no prefix, unlike the other D205 export arguments.
const Rows kRows({
    {"list_dividends", "companyId", Kind::Company},
    {"create_dividend", "input.companyId", Kind::Company},
    {"create_dividend", "input.distributionDate", Kind::Date, kDistributionDay},
    {"create_dividend", "input.paymentDate", Kind::Date, kPaymentDay},
    {"create_dividend", "input.grossAmount", Kind::Amount, "Suma brută"},
    {"create_dividend", "input.shareholder", Kind::Text, "Beneficiar — nume", "", nullptr, "200"},
    {"create_dividend", "input.beneficiaryCnp", Kind::Text, "CNP beneficiar", "", nullptr, "20"},
    {"create_dividend", "input.beneficiaryType", Kind::Text, "Tipul beneficiarului", "", nullptr, "20"},
    {"create_dividend", "input.beneficiaryCountry", Kind::Text, "Țara de rezidență", "", nullptr, "50"},
    {"create_dividend", "input.beneficiaryForeignTaxId", Kind::Text, "NIF / cod fiscal străin", "", nullptr, "50"},
    {"create_dividend", "input.note", Kind::Text, "Notă", "", nullptr, "1000"},
    // A beneficiary's data changed on a recorded distribution: each field
    // left out stays as it is.
    {"update_dividend_beneficiary", "update.id", Kind::Id, nullptr, "dividends"},
    {"update_dividend_beneficiary", "update.companyId", Kind::Company},
    {"update_dividend_beneficiary", "update.paymentDate", Kind::Date, kPaymentDay},
    {"update_dividend_beneficiary", "update.shareholder", Kind::Text, "Beneficiar — nume", "", nullptr, "200"},
    {"update_dividend_beneficiary", "update.beneficiaryCnp", Kind::Text, "CNP beneficiar", "", nullptr, "20"},
    {"update_dividend_beneficiary", "update.beneficiaryType", Kind::Text, "Tipul beneficiarului", "", nullptr, "20"},
    {"update_dividend_beneficiary", "update.beneficiaryCountry", Kind::Text, "Țara de rezidență", "", nullptr, "50"},
    {"update_dividend_beneficiary", "update.beneficiaryForeignTaxId", Kind::Text, "NIF / cod fiscal străin", "", nullptr, "50"},
    {"update_dividend_beneficiary", "update.note", Kind::Text, "Notă", "", nullptr, "1000"},
    {"delete_dividend", "id", Kind::Id, nullptr, "dividends"},
    {"delete_dividend", "companyId", Kind::Company},
    {"preview_d205_xml", "companyId", Kind::Company},
    {"preview_d205_xml", "year", Kind::Year, "Anul"},
    {"export_d205_official", "params.companyId", Kind::Company},
    {"export_d205_official", "params.year", Kind::Year, "Anul"},
    {"export_d205_official", "params.destPath", Kind::Text, "Fișierul de destinație", nullptr, nullptr, "4096"},
    {"preview_d207_xml", "companyId", Kind::Company},
    {"preview_d207_xml", "year", Kind::Year, "Anul"},
    {"export_d207_official", "params.companyId", Kind::Company},
    {"export_d207_official", "params.year", Kind::Year, "Anul"},
    {"export_d207_official", "params.destPath", Kind::Text, "Fișierul de destinație", nullptr, nullptr, "4096"},
    {"create_dividend", "input.interim2025", Kind::Free, "Situații financiare interimare 2025", kFlag},
    {"create_dividend", "input.beneficiaryResident", Kind::Free, "Beneficiar rezident fiscal în România", kFlag},
    {"create_dividend", "input.exemptArt434", Kind::Free, "Scutit art. 43 alin. (4)", kFlag},
    {"update_dividend_beneficiary", "update.beneficiaryResident", Kind::Free, nullptr, kFlag},
    {"preview_d205_xml", "isRectificative", Kind::Free, nullptr, kFlag},
    {"preview_d207_xml", "isRectificative", Kind::Free, nullptr, kFlag},
    {"export_d205_official", "params.isRectificative", Kind::Free, nullptr, kFlag},
    {"export_d205_official", "skipDukOverride", Kind::Free, "Exportul fără validarea DUK", kFlag},
    {"export_d207_official", "params.isRectificative", Kind::Free, nullptr, kFlag},
});

}  // namespace
}  // namespace tavorin::cmd::door
