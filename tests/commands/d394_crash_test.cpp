// The official D394 export of a quarter killed at each pause point of its write: no filing
// or lock without the file, the destination old or whole, the quarter's three months locked
// once it goes through.
#include "support/declaration_export_crash.h"

TEST(D394ExportCrash, AKilledExportLeavesFilingAndLockBothOrNeitherAndTheFileWholeOrUntouched) {
  tavorin::fixture::crash_declaration_export({
      "export_d394_official", "D394", "</declaratie394>\n", "3", tavorin::fixture::one_domestic_sale,
      [](const std::string& company, const std::string& dest) {
        return R"({"companyId":")" + company +
               R"(","periodFrom":"2026-01-01","periodTo":"2026-03-31","submission":{"tipD394":"T","caen":"6201","telefon":"0740000000","denR":"Ana Pop","functieReprez":"DIRECTOR","adresaR":"","denIntocmit":""},"destPath":")" +
               dest + R"(","skipDukOverride":false})";
      }});
}
