// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"get_opening_stock_date", "companyId", Kind::Company},
});

}  // namespace
}  // namespace tavorin::cmd::door
