// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Lists the arguments of the balance sheet commands: the on-screen one works on two dates, while
// the XML preview and export work on a year. Preview and export repeat the same six rows, and the
// export adds only the destination path. Keep the repeated rows equal, so that what was accepted
// for a preview is also accepted for the export. An average of 0 employees is within range, so a
// company without staff can be entered.
const Rows kRows({
    {"bilant", "companyId", Kind::Company},
    {"bilant", "periodFrom", Kind::Date, "Data de început"},
    {"bilant", "periodTo", Kind::Date, "Data de sfârșit"},
    {"preview_bilant_xml", "companyId", Kind::Company},
    {"preview_bilant_xml", "year", Kind::Year, "Anul"},
    {"preview_bilant_xml", "caen", Kind::Text, "Cod CAEN invalid — introduceți 4 cifre (ex. 6201).", nullptr, nullptr, "10"},
    {"preview_bilant_xml", "avgEmployees", Kind::Count, "Număr mediu de salariați", nullptr, "0", "1000000"},
    {"preview_bilant_xml", "formOverride", Kind::Text, "Formularul ales", nullptr, nullptr, "20"},
    {"preview_bilant_xml", "priorYearForm", Kind::Text, "Formularul anului precedent", nullptr, nullptr, "20"},
    {"export_bilant_xml", "companyId", Kind::Company},
    {"export_bilant_xml", "year", Kind::Year, "Anul"},
    {"export_bilant_xml", "caen", Kind::Text, "Cod CAEN invalid — introduceți 4 cifre (ex. 6201).", nullptr, nullptr, "10"},
    {"export_bilant_xml", "avgEmployees", Kind::Count, "Număr mediu de salariați", nullptr, "0", "1000000"},
    {"export_bilant_xml", "formOverride", Kind::Text, "Formularul ales", nullptr, nullptr, "20"},
    {"export_bilant_xml", "priorYearForm", Kind::Text, "Formularul anului precedent", nullptr, nullptr, "20"},
    {"export_bilant_xml", "destPath", Kind::Text, "Fișierul de destinație", nullptr, nullptr, "4096"},
});

}  // namespace
}  // namespace tavorin::cmd::door
