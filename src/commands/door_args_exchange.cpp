// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"export_saga_csv", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"export_saga_csv", "dateFrom", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"export_saga_csv", "dateTo", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"export_winmentor_csv", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"export_winmentor_csv", "dateFrom", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"export_winmentor_csv", "dateTo", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"import_invoice_xml", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"import_invoice_xml_from_file", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"import_contacts_csv", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"import_invoices_csv", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
