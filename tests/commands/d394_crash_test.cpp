// The program killed at each pause point of an official D394 export (the
// file written beside its destination, the filing recorded, the file renamed
// into place, each before the commit): after the restart the filing and the
// quarter's three locks are there all or none, the destination holds the previous
// file or the whole new one, and exporting again works. One kill per point
// keeps the test short; TAVORIN_CRASH_ROUNDS asks for more.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/crash_reads.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::Serve;

using tavorin::fixture::one_text;
using tavorin::fixture::slurp;


TEST(D394ExportCrash, AKilledExportLeavesFilingAndLockBothOrNeitherAndTheFileWholeOrUntouched) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  const auto db = data / "data.db";
  const auto out = dir.path() / "out";
  std::filesystem::create_directories(out);
  const auto dest = out / "d394.xml";
  std::string company;
  auto body = [&] {
    return R"({"companyId":")" + company +
           R"(","periodFrom":"2026-01-01","periodTo":"2026-03-31","submission":{"tipD394":"T","caen":"6201","telefon":"0740000000","denR":"Ana Pop","functieReprez":"DIRECTOR","adresaR":"","denIntocmit":""},"destPath":")" +
           dest.string() + R"(","skipDukOverride":false})";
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
        c.exec("INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('k1', '" + company +
               "', 'CUSTOMER', 'Client', 'RO18547290')");
        c.exec("INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
               "currency, subtotal_amount, vat_amount, total_amount, status) VALUES ('i1', '" + company +
               "', 'k1', 'F', 1, 'F-1', '2026-03-05', '2026-03-05', 'RON', '1000.00', '210.00', '1210.00', "
               "'VALIDATED')");
        c.exec("INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
               "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('l1', 'i1', 0, 'A', '1', 'H87', "
               "'1000', '21', 'S', '1000.00', '210.00', '1210.00')");
        seeded = true;
      }
      ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point + R"("})").first, 200);
      std::thread killed([&] { s.post("/ipc/export_d394_official", body(), std::chrono::seconds(30)); });
      auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point + R"(","timeoutMs":20000})");
      EXPECT_EQ(reached.second, std::string(R"({"name":")") + point + R"(","reached":true})");
      kill(s.pid, SIGKILL);
      EXPECT_EQ(s.wait_exit(), -SIGKILL);
      killed.join();

      EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
      const std::string filings = one_text(db, "SELECT COUNT(*) FROM declaration_filings");
      const std::string locks = one_text(db, "SELECT COUNT(*) FROM period_locks WHERE source = 'declaration:D394'");
      EXPECT_EQ(filings, "0");  // the write never committed
      EXPECT_EQ(locks, filings);
      const std::string now = slurp(dest);
      EXPECT_TRUE(now == "previous file" || (now.starts_with("<?xml") && now.ends_with("</declaratie394>\n"))) << now;
    }
  }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto again = s.post("/ipc/export_d394_official", body());
  ASSERT_EQ(again.first, 200) << again.second;
  EXPECT_EQ(Json::parse(again.second)["written"], true);
  EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM declaration_filings"), "1");
  EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM period_locks WHERE source = 'declaration:D394'"), "3");
  EXPECT_TRUE(slurp(dest).starts_with("<?xml"));
}
