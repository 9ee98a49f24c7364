// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Builds one constant table with a row for each argument of the four import commands: detect,
// stage, preview and commit. Paths to files go to the first two commands, while the last two take
// a batch id in their place. A path ending in [] speaks of the elements of a list, so the 4096
// limit belongs to one file path. A Free row gives its reason in words, so that text has to stay
// true when the import's reader changes.
const Rows kRows({
    {"import_wave_c_detect_columns", "companyId", Kind::Company},
    {"import_wave_c_detect_columns", "source", Kind::Free, nullptr, "file: the whole file, read by its own reader"},
    {"import_wave_c_detect_columns", "filePaths[]", Kind::Text, "Fișierele alese", nullptr, nullptr, "4096"},
    {"import_wave_c_stage", "companyId", Kind::Company},
    {"import_wave_c_stage", "source", Kind::Free, nullptr, "file: the whole file, read by its own reader"},
    {"import_wave_c_stage", "filePaths[]", Kind::Text, "Fișierele alese", nullptr, nullptr, "4096"},
    {"import_wave_c_stage", "columnMap", Kind::Free, nullptr, "file: the columns the user mapped, read by the import's own reader"},
    {"import_wave_c_preview", "companyId", Kind::Company},
    {"import_wave_c_preview", "batchId", Kind::Free, nullptr, "part: an import batch, held by the import staging of the company"},
    {"import_wave_c_commit", "companyId", Kind::Company},
    {"import_wave_c_commit", "batchId", Kind::Free, nullptr, "part: an import batch, held by the import staging of the company"},
    {"import_wave_c_commit", "options", Kind::Free, nullptr, "file: the import's choices, read by the import's own reader"},
});

}  // namespace
}  // namespace tavorin::cmd::door
