// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"anaf_sync_spv", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
