// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"list_contacts", "filter.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"search_contacts", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_contact", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_contact", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_contact", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"update_contact", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"update_contact", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_contact", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_contact", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
