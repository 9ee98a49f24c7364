// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares the arguments of the archive, backup and wipe commands. The company rows pass
// kSelectCompany as their label, a full sentence that is shown as it stands when the company is
// blank. Paths are held only to 4096 characters: with no `lo`, a blank one gets through, and
// whether the file exists is not looked at here.
const Rows kRows({
    {"verify_archive_integrity", "companyId", Kind::Company, kSelectCompany},
    {"verify_archive_integrity", "pathsLimit", Kind::Count, "Numărul de căi afișate", nullptr, "0", "1000000"},
    {"verify_archive_integrity", "full", Kind::Free, "Verificare completă", kFlag},
    {"export_invoices_zip", "companyId", Kind::Company, kSelectCompany},
    {"change_archive_location", "newPath", Kind::Text, "Noua locație a arhivei", nullptr, nullptr, "4096"},
    {"export_all_my_data", "destPath", Kind::Text, "Fișierul de destinație", nullptr, nullptr, "4096"},
    {"wipe_all_data", "acknowledgeRetention", Kind::Free, "Confirmarea obligației de păstrare", kFlag},
    {"wipe_all_data", "retentionBackupPath", Kind::Text, "Copia de siguranță păstrată", nullptr, nullptr, "4096"},
    {"export_backup", "destPath", Kind::Text, "Fișierul de destinație", nullptr, nullptr, "4096"},
    {"import_backup", "path", Kind::Text, "Fișierul copiei de siguranță", nullptr, nullptr, "4096"},
});

}  // namespace
}  // namespace tavorin::cmd::door
