// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"list_accruals", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_accrual", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_accrual", "input.totalAmount", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"run_accruals", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_accrual", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_accrual", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
