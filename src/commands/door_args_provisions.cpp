// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"list_provisions", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_provision", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_provision", "input.amount", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"reverse_provision", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"reverse_provision", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_provision", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_provision", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
