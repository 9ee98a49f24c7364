// The payroll register of a month as a workbook: the figures of the run, row
// by row and in the TOTAL, with whether the month is in the books, written
// through the command the register's "Export XLSX" calls.
//
// With TAVORIN_XLSX_CHECK_DIR set, the workbook of the ReportWorkbooks test is
// written into that folder, where tests/conformance/xlsx/run reads it back
// cell by cell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/zip_reader.h"

using namespace tavorin;
namespace fs = std::filesystem;

namespace {

// The books of a company, with a folder outside the data folder for the files it writes.
struct Books : books::Books {
  fs::path out;
  Books() : books::Books(books::CompanyOptions{.name = "Alfa SRL"}) {
    out = t.dir().parent_path() / ("payroll-out-" + co.substr(co.size() - 8));
    fs::create_directories(out);
  }
  ~Books() {
    std::error_code ec;
    fs::remove_all(out, ec);
  }
};

fs::path workbook_dir(Books& b) {
  if (const char* d = std::getenv("TAVORIN_XLSX_CHECK_DIR"); d && *d) return d;
  return b.out;
}

Json export_register(Books& b, const fs::path& file, const std::string& to = "2026-09-30") {
  return b.t.call("export_payroll_register_xlsx", {{"companyId", b.co},
                                                   {"periodFrom", "2026-09-01"},
                                                   {"periodTo", to},
                                                   {"destPath", file.string()}})
      .value;
}

// The texts of the workbook (its shared strings), for what a cell says.
std::string sheet_texts(const fs::path& file) {
  support::ZipReader z(support::ZipFile{file}, {});
  for (std::size_t i = 0; i < z.size(); ++i)
    if (z.name(i) == "xl/sharedStrings.xml") return z.read(i);
  return {};
}

// September 2026, minimum wage 4,325 lei, no person in care (22 working days):
//  - Ion, gross 4,325: CAS 25 % (art. 138 Cod fiscal) = 1,081; CASS 10 %
//    (art. 156) = 433; personal deduction 20 % of the minimum wage (art. 77
//    alin. (4)) = 865; tax 10 % (art. 64, art. 78) of 4,325 − 1,081 − 433 − 865 = 195;
//    net 2,616; CAM 2.25 % (art. 220^3) = 97.
//  - Ana, gross 10,000 (above the minimum wage + 2,000: no deduction): CAS
//    2,500; CASS 1,000; tax 650; net 5,850; 500 withheld, 5,350 left to pay;
//    CAM 225.
//  TOTAL: 14,325 · 3,581 · 1,433 · 845 · 8,466 · 500 · 7,966 · CAM 322.
TEST(ReportWorkbooks, PayrollRegisterOfAMonthWithItsRowsAndTotals) {
  Books b;
  const fs::path dir = workbook_dir(b);
  b.employee().name("Ion Popescu").cnp("1800101123450").salary("4325").hired("2026-01-05").make();
  const std::string ana = b.employee().name("Ana Ionescu").cnp("2850715123451").salary("10000").hired("2026-02-02").make();
  b.ok("create_retinere", {{"input",
                            {{"companyId", b.co},
                             {"employeeId", ana},
                             {"period", "2026-09"},
                             {"amount", "500"},
                             {"account", "427"}}}});

  // Not run yet: the workbook says the month is not in the books.
  const fs::path before = b.out / "inainte.xlsx";
  EXPECT_EQ(export_register(b, before), before.string());
  EXPECT_NE(sheet_texts(before).find("Neînregistrat în contabilitate: rulați statul de salarii pentru nota lunii."),
            std::string::npos);

  const Json run = b.payroll("2026-09");
  ASSERT_EQ(run["totalNet"], "8466.00") << compact(run);
  const fs::path file = dir / "payroll-register.xlsx";
  EXPECT_EQ(export_register(b, file), file.string());
  const std::string texts = sheet_texts(file);
  for (const char* shown : {"Stat de salarii — Alfa SRL (RO12345674) · septembrie 2026",
                            "Înregistrat în contabilitate: nota SALARII din 30.09.2026.", "Ion Popescu",
                            "2850715123451", "Rest de plată"})
    EXPECT_NE(texts.find(shown), std::string::npos) << shown;

  // A record changed after the run: the note no longer says what the register does.
  b.ok("create_retinere", {{"input",
                            {{"companyId", b.co},
                             {"employeeId", ana},
                             {"period", "2026-09"},
                             {"amount", "100"},
                             {"account", "427"}}}});
  const fs::path stale = b.out / "modificat.xlsx";
  EXPECT_EQ(export_register(b, stale), stale.string());
  EXPECT_NE(sheet_texts(stale).find("Neînregistrat în contabilitate"), std::string::npos);
}

// What the export refuses, with nothing written: a month with no one paid,
// a period that is not a whole month, a destination the program does not
// write to.
TEST(PayrollRegisterWorkbook, RefusedRequestsWriteNothing) {
  Books b;
  struct Case {
    const char* what;
    std::string to, file, refusal;
  };
  const Case cases[] = {
      {"no employee", "2026-09-30", "gol.xlsx",
       "Date invalide: Luna septembrie 2026 nu are salariați activi: statul de salarii nu are rânduri."},
      {"half a month", "2026-09-15", "jumatate.xlsx",
       "Date invalide: Perioada statului de salarii trebuie să fie o lună întreagă (prima și ultima zi, "
       "AAAA-LL-ZZ)."},
      {"not a workbook", "2026-09-30", "stat.exe", "Extensie fișier nepermisă: .exe"},
  };
  for (const auto& c : cases) {
    const fs::path file = b.out / c.file;
    const Json answer = export_register(b, file, c.to);
    ASSERT_TRUE(answer.is_object()) << c.what << ": " << compact(answer);
    EXPECT_NE(answer.value("message", "").find(c.refusal), std::string::npos) << c.what << ": " << compact(answer);
    EXPECT_FALSE(fs::exists(file)) << c.what;
  }
}

}  // namespace
