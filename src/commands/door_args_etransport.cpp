// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"etransport_validate", "declaration.goods[].cantitate", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"etransport_validate", "declaration.goods[].valoareLeiFaraTva", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"etransport_validate", "declaration.transport.dataTransport", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"etransport_generate_xml", "declaration.goods[].cantitate", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"etransport_generate_xml", "declaration.goods[].valoareLeiFaraTva", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"etransport_generate_xml", "declaration.transport.dataTransport", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"etransport_submit", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"etransport_submit", "declaration.goods[].cantitate", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"etransport_submit", "declaration.goods[].valoareLeiFaraTva", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"etransport_submit", "declaration.transport.dataTransport", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"list_etransport_declarations", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
