// The official D406 export of a quarter killed while its file streams from the books
// and at each pause point of the filing: no filing or lock without the file, the
// destination old or whole, the quarter's three months locked once it goes through.
#include "support/declaration_export_crash.h"

TEST(SaftExportCrash, AKilledExportLeavesFilingAndLockBothOrNeitherAndTheFileWholeOrUntouched) {
  tavorin::fixture::crash_declaration_export({
      "export_saft_official", "SAFT", "</AuditFile>\n", "3",
      [](tavorin::db::Connection& c, const std::string& company) {
        tavorin::fixture::one_domestic_sale(c, company);
        c.exec("UPDATE companies SET legal_rep_last_name = 'Pop', legal_rep_first_name = 'Ana', legal_rep_function = "
               "'Administrator' WHERE id = '" + company + "'");
      },
      [](const std::string& company, const std::string& dest) {
        return R"({"params":{"companyId":")" + company + R"(","year":2026,"month":null,"quarter":1,"destPath":")" +
               dest + R"("},"skipDukOverride":false})";
      },
      {},
      {"saft.export.streaming"}});
}
