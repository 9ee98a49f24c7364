// A partner whose name is a spreadsheet formula ("=HYPERLINK(...)") comes out of every CSV
// export of the program as text: the cell starts with "'", so a spreadsheet opening the
// file shows the name instead of running it. One case per export, all over the same books.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/app_fixture.h"
#include "support/books/books.h"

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
  books::Books b;
  auto& t = b.t;
  const std::string& co = b.co;
  const std::string formula = "=HYPERLINK(\"http://x\")";
  const std::string client = b.partner().name(formula).make();
  b.invoice().to(client).line("Servicii", "1000.00").date("2026-03-05").make();
  const std::string r1 = b.received().from("RO18547290", formula).number("A7").line("Marfă", "100.00").date("2026-03-06").make();
  b.ok("update_received_status", {{"id", r1}, {"companyId", co}, {"status", "APPROVED"}});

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
      {"export_received_csv", [&](const std::string&) { return Json{{"companyId", co}, {"ids", Json::array({r1})}}; },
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
