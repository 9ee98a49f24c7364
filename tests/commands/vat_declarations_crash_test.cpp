// The program killed at each pause point of a D390 export and of a D301
// export (the file written beside its destination, the filing recorded, the
// file renamed into place, each before the commit): after the restart the
// filing and the month's lock are there both or neither, the destination
// holds the previous file or the whole new one, and exporting again works.
// One kill per point; TAVORIN_CRASH_ROUNDS asks for more.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/crash_reads.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::one_text;
using tavorin::fixture::Serve;
using tavorin::fixture::slurp;

namespace {

struct Form {
  const char* command;
  const char* kind;
  const char* tail;  // how a whole file ends
  std::function<std::string(const std::string& company, const std::string& dest)> body;
};

void crash_each_point(const Form& form) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  const auto db = data / "data.db";
  const auto out = dir.path() / "out";
  std::filesystem::create_directories(out);
  const auto dest = out / (std::string(form.kind) + ".xml");
  std::string company;
  const char* const points[] = {"declaration.export.after_temp", "declaration.export.after_filing",
                                "declaration.export.after_rename"};
  const std::string lock_of = std::string("SELECT COUNT(*) FROM period_locks WHERE source = 'declaration:") +
                              form.kind + "' AND period = '2025-03'";
  bool seeded = false;
  for (const char* point : points) {
    for (int round = 0; round < tavorin::fixture::crash_rounds(); ++round) {
      SCOPED_TRACE(std::string(form.kind) + " " + point);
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
        c.exec("UPDATE companies SET vat_payer = 0, bank_name = 'BT', iban = 'RO49AAAA1B31007593840000', "
               "legal_rep_last_name = 'Pop', legal_rep_first_name = 'Ana', legal_rep_function = 'Administrator' "
               "WHERE id = '" + company + "'");
        c.exec("INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('k1', '" + company +
               "', 'CUSTOMER', 'Kunde GmbH', 'DE123456789')");
        c.exec("INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
               "currency, subtotal_amount, vat_amount, total_amount, status) VALUES ('i1', '" + company +
               "', 'k1', 'F', 1, 'F-1', '2025-03-05', '2025-03-05', 'RON', '1000.00', '0.00', '1000.00', "
               "'VALIDATED')");
        c.exec("INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
               "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('l1', 'i1', 0, 'A', '1', 'H87', "
               "'1000', '0', 'K', '1000.00', '0.00', '1000.00')");
        seeded = true;
      }
      ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point + R"("})").first, 200);
      std::thread killed([&] { s.post(std::string("/ipc/") + form.command, form.body(company, dest.string()), std::chrono::seconds(30)); });
      auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point + R"(","timeoutMs":20000})");
      EXPECT_EQ(reached.second, std::string(R"({"name":")") + point + R"(","reached":true})");
      kill(s.pid, SIGKILL);
      EXPECT_EQ(s.wait_exit(), -SIGKILL);
      killed.join();

      EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
      const std::string filings = one_text(db, "SELECT COUNT(*) FROM declaration_filings");
      EXPECT_EQ(filings, "0");  // the write never committed
      EXPECT_EQ(one_text(db, lock_of), filings);
      const std::string now = slurp(dest);
      EXPECT_TRUE(now == "previous file" || (now.starts_with("<?xml") && now.ends_with(form.tail))) << now;
    }
  }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto again = s.post(std::string("/ipc/") + form.command, form.body(company, dest.string()));
  ASSERT_EQ(again.first, 200) << again.second;
  EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM declaration_filings"), "1");
  EXPECT_EQ(one_text(db, lock_of), "1");
  EXPECT_TRUE(slurp(dest).ends_with(form.tail));
}

}  // namespace

TEST(VatDeclarationCrash, AKilledD390ExportLeavesFilingAndLockBothOrNeither) {
  crash_each_point({"export_d390", "D390", "</declaratie390>", [](const std::string& co, const std::string& dest) {
                      return R"({"companyId":")" + co + R"(","periodFrom":"2025-03-01","periodTo":"2025-03-31","destPath":")" +
                             dest + R"(","submission":{"dRec":false}})";
                    }});
}

TEST(VatDeclarationCrash, AKilledD301ExportLeavesFilingAndLockBothOrNeither) {
  crash_each_point({"export_d301_xml", "D301", "</declaratie301>\n", [](const std::string& co, const std::string& dest) {
                      return R"({"params":{"companyId":")" + co +
                             R"(","luna":3,"an":2025,"dRec":0,"data":{"sectiuni":[[4,"A-1","07.03.2025","100","EUR","4.97","497.00","94.43"]]},"destPath":")" +
                             dest + R"("}})";
                    }});
}
