// The official D100 export killed at each pause point of its write: no filing or lock
// without the file, the destination old or whole; once it goes through it files December
// and locks the quarter December closes.
#include "support/declaration_export_crash.h"

using tavorin::fixture::one_text;

TEST(TaxDeclExportCrash, AKilledD100ExportLeavesNoFilingNorLockAndTheFileWholeOrUntouched) {
  tavorin::fixture::crash_declaration_export({
      "export_d100_xml", "D100", "</declaratie100>\n", "3",
      [](tavorin::db::Connection& c, const std::string& company) {
        c.exec("UPDATE companies SET legal_rep_last_name = 'Pop', legal_rep_first_name = 'Ana', legal_rep_function = "
               "'Administrator' WHERE id = '" + company + "'");
      },
      [](const std::string& company, const std::string& dest) {
        return R"({"params":{"companyId":")" + company +
               R"(","header":{"luna":12,"an":2025,"dAnulare":0,"cui":"12345674","den":"Firma Mea SRL","adresa":"Str. 1, Cluj, Cluj","numeDeclar":"","prenumeDeclar":"","functieDeclar":"","obligatii":[{"codOblig":121,"codBugetar":"20470101","scadenta":"25.01.2026","nrEvid":0,"sumaDat":"2483","sumaPlata":"2483"}]},"destPath":")" +
               dest + R"("}})";
      },
      [](const std::filesystem::path& db) { EXPECT_EQ(one_text(db, "SELECT period FROM declaration_filings"), "2025-12"); }});
}
