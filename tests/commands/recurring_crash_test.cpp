// The program killed in the middle of generating a recurring invoice: the
// number it had taken is not lost to a missing invoice, and the next run
// generates the invoice with that very number.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"

using tavorin::fixture::Serve;

namespace {

// The first column of the first row as text, so one comparison serves counts, dates and joined
// strings. An empty result gives "no row" and a null gives "NULL", so a failed check shows which
// of the two it met.
std::string one(tavorin::db::Connection& c, const std::string& sql) {
  auto st = c.prepare(sql);
  if (!st.step()) return "no row";
  return st.is_null(0) ? "NULL" : st.column_type(0) == SQLITE_INTEGER ? std::to_string(st.get_int(0)) : st.get_text(0);
}

}  // namespace

TEST(RecurringCrash, KilledAfterTakingTheNumberMovesNoCounterWithoutItsInvoice) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db_file = (data / "data.db").string();
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    {
      auto c = tavorin::db::Connection::open(db_file);
      // The counter stands at 41, so the next invoice is 42; the 2020 issue date makes the
      // template due on whatever day the test runs.
      c.exec("INSERT INTO companies (id, cui, legal_name, address, city, county, last_invoice_number) "
             "VALUES ('c1', 'RO123', 'Alfa SRL', 'Str. 1', 'Cluj-Napoca', 'CJ', 41);"
             "INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES ('p1', 'c1', 'CUSTOMER', 'Client');"
             "INSERT INTO recurring_invoices (id, company_id, template_name, client_id, frequency, next_issue_date, "
             "day_of_month, series, lines_json) VALUES ('t1', 'c1', 'Abonament', 'p1', 'monthly', '2020-01-10', 10, "
             "'FV', '[{\"name\":\"Mentenanță\",\"unitPrice\":100,\"vatRate\":21}]')");
    }
    // Armed before the run is posted: a run started first could go past this point without
    // stopping.
    ASSERT_EQ(s.post("/test/pause", R"({"name":"recurring.generate.after_number"})").first, 200);
    // The request stays open while the run is held at the pause, so it needs its own thread; its
    // reply is ignored, as the kill cuts it off.
    std::thread runner([&] { s.post("/test/task/run", R"({"name":"generate_recurring"})", std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":"recurring.generate.after_number","timeoutMs":20000})");
    // Not an ASSERT: returning here with the thread still joinable would end the whole test
    // program through std::terminate.
    EXPECT_EQ(reached.second, R"({"name":"recurring.generate.after_number","reached":true})");
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    // The thread uses s by reference, so it must end before this block destroys s.
    runner.join();
  }
  {
    auto c = tavorin::db::Connection::open(db_file);
    EXPECT_EQ(one(c, "SELECT last_invoice_number FROM companies WHERE id = 'c1'"), "41");
    EXPECT_EQ(one(c, "SELECT COUNT(*) FROM invoices"), "0");
    EXPECT_EQ(one(c, "SELECT next_issue_date FROM recurring_invoices WHERE id = 't1'"), "2020-01-10");
  }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0);
  EXPECT_EQ(s.post("/test/task/run", R"({"name":"generate_recurring"})"),
            std::make_pair(200, std::string(R"({"name":"generate_recurring","handled":1})")));
  auto c = tavorin::db::Connection::open(db_file);
  EXPECT_EQ(one(c, "SELECT last_invoice_number FROM companies WHERE id = 'c1'"), "42");
  // 100 plus 21% VAT is 121, with the quantity the template leaves out taken as 1.
  EXPECT_EQ(one(c, "SELECT full_number || ' ' || total_amount FROM invoices"), "FV-0042 121");
  EXPECT_EQ(one(c, "SELECT COUNT(*) FROM invoice_line_items"), "1");
}
