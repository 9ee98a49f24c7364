// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"anaf_sync_spv", "companyId", Kind::Company},
    {"anaf_sync_spv", "testMode", Kind::Free, nullptr, kFlag},
});

}  // namespace
}  // namespace tavorin::cmd::door
