// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"list_dividends", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_dividend", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_dividend", "input.distributionDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"create_dividend", "input.paymentDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"create_dividend", "input.grossAmount", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"create_dividend", "input.beneficiaryForeignTaxId", Kind::Free, nullptr, "a tax number abroad, no id of the books"},
    {"update_dividend_beneficiary", "update.id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"update_dividend_beneficiary", "update.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_dividend", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_dividend", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"preview_d205_xml", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"preview_d205_xml", "year", Kind::Free, nullptr, "a year its handler bounds"},
    {"export_d205_official", "params.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"export_d205_official", "params.year", Kind::Free, nullptr, "a year its handler bounds"},
    {"preview_d207_xml", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"preview_d207_xml", "year", Kind::Free, nullptr, "a year its handler bounds"},
    {"export_d207_official", "params.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"export_d207_official", "params.year", Kind::Free, nullptr, "a year its handler bounds"},
});

}  // namespace
}  // namespace tavorin::cmd::door
