// A partner whose name is a spreadsheet formula ("=HYPERLINK(...)") comes out of every CSV
// export of the program as text: the cell starts with "'", so a spreadsheet opening the
// file shows the name instead of running it. One case per export, all over the same books.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/app_fixture.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {



std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(CsvExportGuard, AFormulaPartnerNameIsTextInEveryCsvExport) {
  TestApp t;
  t.sign_in("admin");
  const std::string co = t.add_company("RO12345674", "Firma Mea SRL");
  exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('k1', '" + co +
              "', 'CUSTOMER', '=HYPERLINK(\"http://x\")', 'RO18547290')");
  exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
          "currency, subtotal_amount, vat_amount, total_amount, status) VALUES ('i1', '" + co +
              "', 'k1', 'F', 1, 'F-1', '2026-03-05', '2026-03-05', 'RON', '1000.00', '210.00', '1210.00', 'VALIDATED')");
  exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
          "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('l1', 'i1', 0, 'Servicii', '1', 'H87', "
          "'1000', '21', 'S', '1000.00', '210.00', '1210.00')");
  exec(t, "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, "
          "net_amount, vat_amount, total_amount, currency, issue_date, due_date, xml_path, status) VALUES ('r1', '" + co +
              "', '4100000001', 'RO18547290', '=HYPERLINK(\"http://x\")', 'A', '7', '100.00', '21.00', '121.00', 'RON', "
              "'2026-03-06', '2026-03-06', 'x.xml', 'APPROVED')");
  exec(t, "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_rate, vat_category, base_amount, "
          "vat_amount) VALUES ('rv1', 'r1', '21', 'S', '100.00', '21.00')");

  struct Case {
    const char* command;
    std::function<Json(const std::string& path)> args;
    bool writes_file;
  };
  const Json month = {{"companyId", co}, {"dateFrom", "2026-03-01"}, {"dateTo", "2026-03-31"}};
  auto with = [](Json a, const char* key, const std::string& path) {
    a[key] = path;
    return a;
  };
  const std::vector<Case> cases = {
      {"export_aging_csv",
       [&](const std::string& p) {
         return Json{{"companyId", co}, {"direction", "RECEIVABLE"}, {"asOf", "2026-06-30"}, {"outputPath", p}};
       },
       true},
      {"export_aging_csv",
       [&](const std::string& p) {
         return Json{{"companyId", co}, {"direction", "PAYABLE"}, {"asOf", "2026-06-30"}, {"outputPath", p}};
       },
       true},
      {"export_sales_journal", [&](const std::string& p) { return with(month, "destPath", p); }, true},
      {"export_purchase_journal", [&](const std::string& p) { return with(month, "destPath", p); }, true},
      {"export_saga_csv", [&](const std::string& p) { return with(month, "outputPath", p); }, true},
      {"export_winmentor_csv", [&](const std::string& p) { return with(month, "outputPath", p); }, true},
      {"export_received_csv", [&](const std::string&) { return Json{{"companyId", co}, {"ids", Json::array({"r1"})}}; },
       false},
  };
  TempDir out;  // beside the data folder, where the program lets an export be written
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const fs::path file = out.path() / ("export-" + std::to_string(++n) + ".csv");
    auto r = t.call(c.command, c.args(file.string()));
    ASSERT_TRUE(r.ok) << r.value.dump();
    const std::string text = c.writes_file ? slurp(file) : r.value.get<std::string>();
    EXPECT_GT(count(text, "HYPERLINK"), 0u) << text;
    // Every formula start is guarded, whatever quoting the file's dialect adds around it.
    EXPECT_EQ(count(text, "=HYPERLINK"), count(text, "'=HYPERLINK")) << text;
  }
}
