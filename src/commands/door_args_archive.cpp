// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"verify_archive_integrity", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"export_invoices_zip", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
