// The official D300 export killed at each pause point of its write: no filing or lock
// without the file, the destination old or whole, the month locked once it goes through.
#include "support/declaration_export_crash.h"

TEST(D300ExportCrash, AKilledExportLeavesFilingAndLockBothOrNeitherAndTheFileWholeOrUntouched) {
  tavorin::fixture::crash_declaration_export({
      "export_d300_official", "D300", "/>\n", "1", tavorin::fixture::one_domestic_sale,
      [](const std::string& company, const std::string& dest) {
        return R"({"companyId":")" + company +
               R"(","periodFrom":"2026-03-01","periodTo":"2026-03-31","submission":{"numeDeclar":"Pop","prenumeDeclar":"Ana","functieDeclar":"Administrator","caen":"6201","banca":"BT","cont":"RO49","tipDecont":"L"},"destPath":")" +
               dest + R"(","skipDukOverride":false})";
      }});
}
