// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"verify_archive_integrity", "companyId", Kind::Company, kSelectCompany},
    {"verify_archive_integrity", "pathsLimit", Kind::Count, nullptr, nullptr, "0", "1000000"},
    {"verify_archive_integrity", "full", Kind::Free, nullptr, "a yes or no, which its decoder reads"},
    {"export_invoices_zip", "companyId", Kind::Company, kSelectCompany},
    {"change_archive_location", "newPath", Kind::Text, nullptr, nullptr, nullptr, "4096"},
    {"export_all_my_data", "destPath", Kind::Text, nullptr, nullptr, nullptr, "4096"},
    {"wipe_all_data", "acknowledgeRetention", Kind::Free, nullptr, "a yes or no, which its decoder reads"},
    {"wipe_all_data", "retentionBackupPath", Kind::Text, nullptr, nullptr, nullptr, "4096"},
    {"export_backup", "destPath", Kind::Text, nullptr, nullptr, nullptr, "4096"},
    {"import_backup", "path", Kind::Text, nullptr, nullptr, nullptr, "4096"},
});

}  // namespace
}  // namespace tavorin::cmd::door
