// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"bilant", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"bilant", "periodFrom", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"bilant", "periodTo", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"preview_bilant_xml", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"preview_bilant_xml", "year", Kind::Free, nullptr, "a year its handler bounds"},
    {"export_bilant_xml", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"export_bilant_xml", "year", Kind::Free, nullptr, "a year its handler bounds"},
});

}  // namespace
}  // namespace tavorin::cmd::door
