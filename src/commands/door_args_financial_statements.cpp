// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"bilant", "companyId", Kind::Company},
    {"bilant", "periodFrom", Kind::Date},
    {"bilant", "periodTo", Kind::Date},
    {"preview_bilant_xml", "companyId", Kind::Company},
    {"preview_bilant_xml", "year", Kind::Year},
    {"preview_bilant_xml", "caen", Kind::Text, "Cod CAEN invalid — introduceți 4 cifre (ex. 6201).", nullptr, nullptr, "10"},
    {"preview_bilant_xml", "avgEmployees", Kind::Count, nullptr, nullptr, "0", "1000000"},
    {"preview_bilant_xml", "formOverride", Kind::Text, nullptr, nullptr, nullptr, "20"},
    {"preview_bilant_xml", "priorYearForm", Kind::Text, nullptr, nullptr, nullptr, "20"},
    {"export_bilant_xml", "companyId", Kind::Company},
    {"export_bilant_xml", "year", Kind::Year},
    {"export_bilant_xml", "caen", Kind::Text, "Cod CAEN invalid — introduceți 4 cifre (ex. 6201).", nullptr, nullptr, "10"},
    {"export_bilant_xml", "avgEmployees", Kind::Count, nullptr, nullptr, "0", "1000000"},
    {"export_bilant_xml", "formOverride", Kind::Text, nullptr, nullptr, nullptr, "20"},
    {"export_bilant_xml", "priorYearForm", Kind::Text, nullptr, nullptr, nullptr, "20"},
    {"export_bilant_xml", "destPath", Kind::Text, nullptr, nullptr, nullptr, "4096"},
});

}  // namespace
}  // namespace tavorin::cmd::door
