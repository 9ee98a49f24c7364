// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Covers the accounting exports and the file imports, with the checks on single arguments in one
// table and the rule on reversed periods in a second one whose first list is empty. Both exports
// take a company, two dates and an output path, and the second table ties their dates together by
// the same path names. A period of one day passes, while 2025-02-01 to 2025-01-31 does not.
// Imports that receive the content itself leave it to the file's reader, whereas the one that
// receives a path limits it as text. Every import here also takes a dryRun flag.
const Rows kRows({
    {"export_saga_csv", "companyId", Kind::Company},
    {"export_saga_csv", "dateFrom", Kind::Date, "Data de început"},
    {"export_saga_csv", "dateTo", Kind::Date, "Data de sfârșit"},
    {"export_saga_csv", "outputPath", Kind::Text, "Fișierul de destinație", nullptr, nullptr, "4096"},
    {"export_winmentor_csv", "companyId", Kind::Company},
    {"export_winmentor_csv", "dateFrom", Kind::Date, "Data de început"},
    {"export_winmentor_csv", "dateTo", Kind::Date, "Data de sfârșit"},
    {"export_winmentor_csv", "outputPath", Kind::Text, "Fișierul de destinație", nullptr, nullptr, "4096"},
    {"import_invoice_xml", "companyId", Kind::Company},
    {"import_invoice_xml", "xmlContent", Kind::Free, nullptr, "file: the whole file, read by its own reader"},
    {"import_invoice_xml", "dryRun", Kind::Free, nullptr, kFlag},
    {"import_invoice_xml_from_file", "companyId", Kind::Company},
    {"import_invoice_xml_from_file", "filePath", Kind::Text, "Fișierul ales", nullptr, nullptr, "4096"},
    {"import_invoice_xml_from_file", "dryRun", Kind::Free, nullptr, kFlag},
    {"import_contacts_csv", "companyId", Kind::Company},
    {"import_contacts_csv", "content", Kind::Free, nullptr, "file: the whole file, read by its own reader"},
    {"import_contacts_csv", "dryRun", Kind::Free, nullptr, kFlag},
    {"import_invoices_csv", "companyId", Kind::Company},
    {"import_invoices_csv", "content", Kind::Free, nullptr, "file: the whole file, read by its own reader"},
    {"import_invoices_csv", "dryRun", Kind::Free, nullptr, kFlag},
});

// A declaration or an extract is never written for a period that ends before it starts.
const Rows kReversedPeriods({}, {
    {"export_saga_csv", "dateFrom", "dateTo", Order::NotBefore, kReversedPeriod},
    {"export_winmentor_csv", "dateFrom", "dateTo", Order::NotBefore, kReversedPeriod},
});

}  // namespace
}  // namespace tavorin::cmd::door
