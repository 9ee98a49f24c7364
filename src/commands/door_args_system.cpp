// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares the arguments of the log, notification, setting, feedback and autostart commands. A
// Free row carries, in place of limits, the reason why the door leaves the value to others, or
// kFlag for a yes or no. The companyId of the two activity log commands is Free on purpose: as a
// Company row it would tie the log to a company that still exists. The value of set_setting is
// Free because its meaning depends on the key, which is itself declared as text of at most 200. A
// path ending in [] speaks of the elements of a list, as logTail[] does.
const Rows kRows({
    {"get_activity_log", "companyId", Kind::Free, nullptr, "installation: the company whose log is read: the log outlives a deleted company"},
    {"export_activity_log_csv", "companyId", Kind::Free, nullptr, "installation: the company whose log is read: the log outlives a deleted company"},
    {"mark_notification_read", "id", Kind::Free, nullptr, "installation: a notification of this installation, not of a company"},
    {"delete_notification", "id", Kind::Free, nullptr, "installation: a notification of this installation, not of a company"},
    {"set_setting", "value", Kind::Free, nullptr, "file: the value of the setting it names, read by that setting"},
    {"set_setting", "key", Kind::Text, "Setarea", nullptr, nullptr, "200"},
    {"open_doc_in_browser", "html", Kind::Free, nullptr, "file: a whole page the program wrote, shown as it is"},
    {"open_doc_in_browser", "fileName", Kind::Text, "Documentul", nullptr, nullptr, "200"},
    {"list_notifications", "onlyUnread", Kind::Free, "Doar necitite", kFlag},
    {"list_notifications", "companyId", Kind::Company},
    {"unread_notification_count", "companyId", Kind::Company},
    {"mark_all_notifications_read", "companyId", Kind::Company},
    {"get_setting", "key", Kind::Text, "Setarea", nullptr, nullptr, "200"},
    {"build_feedback_mailto", "report.appVersion", Kind::Text, "Versiunea aplicației", nullptr, nullptr, "1000"},
    {"build_feedback_mailto", "report.os", Kind::Text, "Sistemul de operare", nullptr, nullptr, "1000"},
    {"build_feedback_mailto", "report.arch", Kind::Text, "Arhitectura", nullptr, nullptr, "1000"},
    {"build_feedback_mailto", "report.logTail[]", Kind::Text, "Jurnalul aplicației", nullptr, nullptr, "1000"},
    {"build_feedback_mailto", "userMessage", Kind::Text, "Mesajul dumneavoastră", nullptr, nullptr, "200"},
    {"set_autostart", "enabled", Kind::Free, "Pornire automată la login", kFlag},
});

}  // namespace
}  // namespace tavorin::cmd::door
