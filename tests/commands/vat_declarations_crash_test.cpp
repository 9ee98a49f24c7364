// The D390 and D301 exports killed at each pause point of their write: no filing or lock
// without the file, the destination old or whole, March 2025 locked once it goes through.
#include "support/declaration_export_crash.h"

namespace {

// A supply of goods to a German client in March 2025, by a company that is no VAT payer
// and holds a special VAT code.
void intra_eu_supply(tavorin::db::Connection& c, const std::string& company) {
  c.exec("UPDATE companies SET vat_payer = 0, special_vat_code = 1, bank_name = 'BT', iban = 'RO49AAAA1B31007593840000', "
         "legal_rep_last_name = 'Pop', legal_rep_first_name = 'Ana', legal_rep_function = 'Administrator' "
         "WHERE id = '" + company + "'");
  c.exec("INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('k1', '" + company +
         "', 'CUSTOMER', 'Kunde GmbH', 'DE123456789')");
  c.exec("INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
         "currency, subtotal_amount, vat_amount, total_amount, status) VALUES ('i1', '" + company +
         "', 'k1', 'F', 1, 'F-1', '2025-03-05', '2025-03-05', 'RON', '1000.00', '0.00', '1000.00', 'VALIDATED')");
  c.exec("INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
         "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('l1', 'i1', 0, 'A', '1', 'H87', '1000', "
         "'0', 'K', '1000.00', '0.00', '1000.00')");
}

}  // namespace

TEST(VatDeclarationCrash, AKilledD390ExportLeavesFilingAndLockBothOrNeither) {
  tavorin::fixture::crash_declaration_export({
      "export_d390", "D390", "</declaratie390>", "1", intra_eu_supply,
      [](const std::string& co, const std::string& dest) {
        return R"({"companyId":")" + co + R"(","periodFrom":"2025-03-01","periodTo":"2025-03-31","destPath":")" + dest +
               R"(","submission":{"dRec":false}})";
      }});
}

TEST(VatDeclarationCrash, AKilledD301ExportLeavesFilingAndLockBothOrNeither) {
  tavorin::fixture::crash_declaration_export({
      "export_d301_xml", "D301", "</declaratie301>\n", "1", intra_eu_supply,
      [](const std::string& co, const std::string& dest) {
        return R"({"params":{"companyId":")" + co +
               R"(","luna":3,"an":2025,"dRec":0,"data":{"sectiuni":[[4,"A-1","07.03.2025","100","EUR","4.97","497.00","94.43"]]},"destPath":")" +
               dest + R"("}})";
      }});
}
