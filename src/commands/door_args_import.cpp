// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"import_wave_c_detect_columns", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"import_wave_c_stage", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"import_wave_c_preview", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"import_wave_c_preview", "batchId", Kind::Free, nullptr, "an import batch, held by the import staging of the company"},
    {"import_wave_c_commit", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"import_wave_c_commit", "batchId", Kind::Free, nullptr, "an import batch, held by the import staging of the company"},
});

}  // namespace
}  // namespace tavorin::cmd::door
