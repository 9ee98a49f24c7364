// The program killed at each pause point of an official D100 export before its
// commit: after the restart there is no filing and no lock of the quarter, the
// destination holds the previous file or the whole new one, and exporting
// again files the month and locks its quarter. One kill per point keeps the
// test short; TAVORIN_CRASH_ROUNDS asks for more.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/crash_reads.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::one_text;
using tavorin::fixture::Serve;
using tavorin::fixture::slurp;

TEST(TaxDeclExportCrash, AKilledD100ExportLeavesNoFilingNorLockAndTheFileWholeOrUntouched) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  const auto db = data / "data.db";
  const auto out = dir.path() / "out";
  std::filesystem::create_directories(out);
  const auto dest = out / "d100.xml";
  std::string company;
  auto body = [&] {
    return R"({"params":{"companyId":")" + company +
           R"(","header":{"luna":12,"an":2025,"dAnulare":0,"cui":"12345674","den":"Firma Mea SRL","adresa":"Str. 1, Cluj, Cluj","numeDeclar":"","prenumeDeclar":"","functieDeclar":"","obligatii":[{"codOblig":121,"codBugetar":"20470101","scadenta":"25.01.2026","nrEvid":0,"sumaDat":"2483","sumaPlata":"2483"}]},"destPath":")" +
           dest.string() + R"("}})";
  };
  const char* const points[] = {"declaration.export.after_temp", "declaration.export.after_filing",
                                "declaration.export.after_rename"};
  bool seeded = false;
  for (const char* point : points) {
    for (int round = 0; round < tavorin::fixture::crash_rounds(); ++round) {
      SCOPED_TRACE(point);
      std::ofstream(dest, std::ios::trunc) << "previous file";
      Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0) << s.first_line;
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      if (!seeded) {
        auto co = s.post("/ipc/create_company",
                         R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
        ASSERT_EQ(co.first, 200) << co.second;
        company = Json::parse(co.second)["id"];
        auto c = tavorin::db::Connection::open(db.string());
        c.exec("UPDATE companies SET legal_rep_last_name = 'Pop', legal_rep_first_name = 'Ana', legal_rep_function = "
               "'Administrator' WHERE id = '" + company + "'");
        seeded = true;
      }
      ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point + R"("})").first, 200);
      std::thread killed([&] { s.post("/ipc/export_d100_xml", body(), std::chrono::seconds(30)); });
      auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point + R"(","timeoutMs":20000})");
      EXPECT_EQ(reached.second, std::string(R"({"name":")") + point + R"(","reached":true})");
      kill(s.pid, SIGKILL);
      EXPECT_EQ(s.wait_exit(), -SIGKILL);
      killed.join();

      EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM declaration_filings"), "0");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM period_locks"), "0");
      const std::string now = slurp(dest);
      EXPECT_TRUE(now == "previous file" || (now.starts_with("<?xml") && now.ends_with("</declaratie100>\n"))) << now;
    }
  }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto again = s.post("/ipc/export_d100_xml", body());
  ASSERT_EQ(again.first, 200) << again.second;
  EXPECT_EQ(Json::parse(again.second)["written"], true);
  EXPECT_EQ(one_text(db, "SELECT period FROM declaration_filings"), "2025-12");
  EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM period_locks WHERE source = 'declaration:D100'"), "3");
  EXPECT_TRUE(slurp(dest).ends_with("</declaratie100>\n"));
}
