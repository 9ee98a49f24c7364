// The program killed while a ledger generation stands inside its transaction,
// its sales journals written: the next start finds the ledger as it was
// before the run, and the next run completes.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::Serve;

namespace {

// Opens its own connection on the file, so it works with no server running. No row and an SQL NULL
// both read as "NULL", which is what group_concat gives for an empty ledger.
std::string one_text(const std::filesystem::path& db, const std::string& sql) {
  auto c = tavorin::db::Connection::open(db.string());
  auto st = c.prepare(sql);
  if (!st.step() || st.is_null(0)) return "NULL";
  return st.get_text(0);
}

void exec(const std::filesystem::path& db, const std::string& sql) {
  auto c = tavorin::db::Connection::open(db.string());
  c.exec(sql);
}

// One "source account debit/credit" item per entry, sorted by source and record, so two ledgers
// compare as plain strings. Journal ids are left out: a journal replaced with the same amounts
// reads the same.
const char* kLedger =
    "SELECT group_concat(line, ';') FROM (SELECT j.source_id || ' ' || e.account_code || ' ' || e.debit || '/' || "
    "e.credit AS line FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id ORDER BY j.source_id, e.record_id)";

}  // namespace

TEST(GlGenerationCrash, KilledInsideTheRunLeavesTheLedgerAsBeforeAndTheNextRunCompletes) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db = data / "data.db";
  const std::string point = "ledger.generate.after_sales";
  // Declared outside the block because the second server repeats the same request for the same
  // company.
  std::string company, run_args;
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    auto co = s.post("/ipc/create_company",
                     R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
    ASSERT_EQ(co.first, 200) << co.second;
    company = Json::parse(co.second)["id"];
    run_args = R"({"companyId":")" + company + R"(","periodFrom":"2025-03-01","periodTo":"2025-03-31"})";
    // One sale and one purchase, each 100.00 + 19.00 VAT. The invoice header holds zero subtotal
    // and VAT, so the 100.00 and 19.00 expected in the ledger come from its line.
    exec(db, "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('k-1', '" + company +
                 "', 'CUSTOMER', 'Client SRL', 'RO111');"
                 "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
                 "currency, subtotal_amount, vat_amount, total_amount, status) VALUES ('inv-1', '" + company +
                 "', 'k-1', 'F', 1, 'F-1', '2025-03-05', '2025-03-05', 'RON', '0', '0', '119.00', 'VALIDATED');"
                 "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
                 "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('l-1', 'inv-1', 1, 'A', '1', "
                 "'H87', '100', '19.00', 'S', '100.00', '19.00', '119.00');"
                 "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, "
                 "number, total_amount, currency, issue_date, xml_path, net_amount) VALUES ('ri-1', '" + company +
                 "', 'dl-1', 'RO222', 'F', 'R', '1', '119.00', 'RON', '2025-03-06', 'x', '100.00');"
                 "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_category, vat_rate, base_amount, "
                 "vat_amount) VALUES ('v-1', 'ri-1', 'S', '19', '100.00', '19.00');");
    // This run completes, and its ledger is the state the killed run must fall back to.
    auto first = s.post("/ipc/generate_gl_entries", run_args);
    ASSERT_EQ(first.first, 200) << first.second;
    // Doubles the sale, so anything the killed run left behind would show as 238.00 instead of
    // 119.00.
    exec(db, "UPDATE invoice_line_items SET subtotal_amount = '200.00', vat_amount = '38.00' WHERE id = 'l-1'");
    // Set before the run starts, otherwise the run could pass the point unpaused.
    ASSERT_EQ(s.post("/test/pause", R"({"name":")" + point + R"("})").first, 200);
    // On its own thread because the request hangs at the pause; its reply is ignored, since the
    // server dies first.
    std::thread run([&] { s.post("/ipc/generate_gl_entries", run_args, std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":")" + point + R"(","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":")" + point + R"(","reached":true})");
    // SIGKILL cannot be caught, so the server gets no chance to roll back or close the database.
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    // Joined only after the kill, which is what ends the paused request.
    run.join();
  }
  const std::string before = "inv-1 4111 119.00/0.00;inv-1 707 0.00/100.00;inv-1 4427 0.00/19.00;"
                             "ri-1 607 100.00/0.00;ri-1 4426 19.00/0.00;ri-1 401 0.00/119.00";
  // The first opening of the database after the kill, where SQLite drops what was not committed.
  EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(one_text(db, "SELECT CAST(COUNT(*) AS TEXT) FROM pragma_foreign_key_check"), "0");
  EXPECT_EQ(one_text(db, kLedger), before);

  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0);
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto r = s.post("/ipc/generate_gl_entries", run_args);
  ASSERT_EQ(r.first, 200) << r.second;
  // Both journals are replaced, though only the sale changed.
  EXPECT_EQ(Json::parse(r.second)["journalsReplaced"], 2);
  s.post("/ipc/get_app_info", "{}");
  // Killed again after the reply, so the ledger read below must already have been committed.
  kill(s.pid, SIGKILL);
  s.wait_exit();
  // 238.00 = 200.00 + 38.00 from the changed line, while the header total still says 119.00.
  EXPECT_EQ(one_text(db, kLedger), "inv-1 4111 238.00/0.00;inv-1 707 0.00/200.00;inv-1 4427 0.00/38.00;"
                                   "ri-1 607 100.00/0.00;ri-1 4426 19.00/0.00;ri-1 401 0.00/119.00");
}
