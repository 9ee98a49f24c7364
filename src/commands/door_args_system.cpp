// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"get_activity_log", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"export_activity_log_csv", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"mark_notification_read", "id", Kind::Free, nullptr, "a notification of this installation, not of a company"},
    {"delete_notification", "id", Kind::Free, nullptr, "a notification of this installation, not of a company"},
    {"set_setting", "value", Kind::Free, nullptr, "the value of the setting it names, read by that setting"},
});

}  // namespace
}  // namespace tavorin::cmd::door
