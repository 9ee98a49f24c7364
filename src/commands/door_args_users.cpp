// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"update_user", "userId", Kind::Free, nullptr, "a user of this installation, not of a company"},
    {"reset_password", "userId", Kind::Free, nullptr, "a user of this installation, not of a company"},
});

}  // namespace
}  // namespace tavorin::cmd::door
