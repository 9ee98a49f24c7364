// The program killed in the middle of an import: an invoices file stored in
// parts leaves whole invoices only (each with its line and partner) and the
// numbering counter at the highest stored, and the same file imported again
// stores the rest once; a received invoice's row never stands without its
// archived file.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"
#include "ubl/namespaces.h"

using tavorin::fixture::Serve;
namespace fs = std::filesystem;

namespace {

std::string one(const fs::path& data, const std::string& sql) {
  auto c = tavorin::db::Connection::open((data / "data.db").string());
  auto st = c.prepare(sql);
  if (!st.step()) return "no row";
  if (st.is_null(0)) return "NULL";
  return st.column_type(0) == SQLITE_INTEGER ? std::to_string(st.get_int(0)) : st.get_text(0);
}

void seed(const fs::path& data) {
  auto c = tavorin::db::Connection::open((data / "data.db").string());
  // The company numbers its invoices in series FCT: the file continues it.
  c.exec("INSERT OR IGNORE INTO companies (id, cui, legal_name, address, city, county, invoice_series) "
         "VALUES ('c1', 'RO18547290', 'Alfa SRL', 'Str. 1', 'Cluj-Napoca', 'CJ', 'FCT')");
}

// How many kills per pause point: one by default, more for a longer run.
int kills() {
  const char* v = std::getenv("TAVORIN_CRASH_LOOPS");
  const int n = v ? std::atoi(v) : 1;
  return n < 1 ? 1 : n;
}

std::string json_text(const std::string& s) { return tavorin::Json(s).dump(); }

std::string invoices_file() {
  std::string f = "company_cui;customer_cui;customer_name;series;number;issue_date;due_date;item_name;qty;unit;"
                  "unit_price;vat_rate\n";
  for (int i = 1; i <= 1000; ++i)
    f += "RO18547290;;Client " + std::to_string(i % 7) + ";FCT;" + std::to_string(i) +
         ";2026-11-15;2026-12-15;Servicii;1;buc;10;21\n";
  return f;
}

std::string received_xml() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + tavorin::ubl::invoice_open_tag() +
         "<cbc:ID>FF-1</cbc:ID><cbc:IssueDate>2026-12-10</cbc:IssueDate><cac:AccountingSupplierParty><cac:Party>"
         "<cac:PartyTaxScheme><cbc:CompanyID>RO111</cbc:CompanyID></cac:PartyTaxScheme></cac:Party>"
         "</cac:AccountingSupplierParty><cac:LegalMonetaryTotal><cbc:PayableAmount currencyID=\"RON\">10"
         "</cbc:PayableAmount></cac:LegalMonetaryTotal></Invoice>";
}

// Starts the call, waits for the pause point and kills the program there.
void kill_at(const fs::path& data, const std::string& point, const std::string& route, const std::string& body) {
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0) << s.first_line;
  seed(data);
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  ASSERT_EQ(s.post("/test/pause", "{\"name\":\"" + point + "\"}").first, 200);
  std::thread caller([&] { s.post(route, body, std::chrono::seconds(60)); });
  const auto reached = s.post("/test/pause/wait", "{\"name\":\"" + point + "\",\"timeoutMs\":30000}");
  EXPECT_EQ(reached.second, "{\"name\":\"" + point + "\",\"reached\":true}");
  kill(s.pid, SIGKILL);
  EXPECT_EQ(s.wait_exit(), -SIGKILL);
  caller.join();
}

}  // namespace

TEST(ExchangeCrash, AnInvoicesFileKilledPartWayLeavesWholeInvoicesAndIsFinishedByImportingItAgain) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const std::string body =
      "{\"companyId\":\"c1\",\"dryRun\":false,\"content\":" + json_text(invoices_file()) + "}";
  // Each kill meets a file part of which an earlier kill stored already: the
  // run imports what is left, up to where it is killed.
  std::string stored = "0";
  for (const char* point : {"exchange.invoices_csv.mid_rows", "exchange.invoices_csv.before_commit"})
    for (int k = 0; k < kills(); ++k) {
      kill_at(data, point, "/ipc/import_invoices_csv", body);
      EXPECT_EQ(one(data, "PRAGMA integrity_check"), "ok");
      // What stands is whole: every invoice with its one line and its partner,
      // numbered without a hole from 1, and the counter at the highest number.
      const std::string now = one(data, "SELECT COUNT(*) FROM invoices");
      EXPECT_LT(std::stoi(now), 1000) << point;
      EXPECT_GE(std::stoi(now), std::stoi(stored)) << point;
      stored = now;
      EXPECT_EQ(one(data, "SELECT COUNT(*) FROM invoices i WHERE (SELECT COUNT(*) FROM invoice_line_items l "
                          "WHERE l.invoice_id = i.id) <> 1 OR NOT EXISTS (SELECT 1 FROM contacts c WHERE c.id = "
                          "i.contact_id)"),
                "0")
          << point;
      EXPECT_EQ(one(data, "SELECT COALESCE(MAX(number), 0) = COUNT(*) FROM invoices"), "1") << point;
      EXPECT_EQ(one(data, "SELECT last_invoice_number FROM companies"),
                one(data, "SELECT COALESCE(MAX(number), 0) FROM invoices"))
          << point;
      EXPECT_LE(std::stoi(one(data, "SELECT COUNT(*) FROM contacts")), 7) << point;
    }
  // The first kill, between two parts half-way through, left half the file.
  EXPECT_GT(std::stoi(stored), 0);
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0);
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  const auto again = s.post("/ipc/import_invoices_csv", body, std::chrono::seconds(60));
  ASSERT_EQ(again.first, 200);
  const auto reply = tavorin::Json::parse(again.second);
  // The rows stored before are named and passed over, the rest stored once.
  EXPECT_EQ(reply["imported"], 1000 - std::stoi(stored));
  ASSERT_EQ(reply["errors"].size(), static_cast<std::size_t>(std::stoi(stored)));
  if (!reply["errors"].empty())
    EXPECT_EQ(reply["errors"][0], "Linia 2: factura FCT-1 există deja — nu a fost importată din nou.");
  EXPECT_EQ(one(data, "SELECT COUNT(*) || ' ' || COUNT(DISTINCT number) || ' ' || MAX(number) FROM invoices"),
            "1000 1000 1000");
  EXPECT_EQ(one(data, "SELECT COUNT(*) FROM invoice_line_items"), "1000");
  EXPECT_EQ(one(data, "SELECT last_invoice_number FROM companies"), "1000");
  EXPECT_EQ(one(data, "SELECT COUNT(*) || ' ' || COUNT(DISTINCT legal_name) FROM contacts"), "7 7");
  EXPECT_EQ(one(data, "PRAGMA integrity_check"), "ok");
}

TEST(ExchangeCrash, AReceivedInvoiceRowNeverStandsWithoutItsFile) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const std::string body = "{\"companyId\":\"c1\",\"xmlContent\":" + json_text(received_xml()) + "}";
  auto rows_have_files = [&] {
    auto c = tavorin::db::Connection::open((data / "data.db").string());
    auto st = c.prepare("SELECT xml_path FROM received_invoices");
    int rows = 0;
    while (st.step()) {
      ++rows;
      EXPECT_TRUE(fs::exists(st.get_text(0))) << st.get_text(0);
    }
    return rows;
  };
  for (const char* point : {"exchange.xml_import.after_file", "exchange.xml_import.before_commit"})
    for (int k = 0; k < kills(); ++k) {
      kill_at(data, point, "/ipc/import_invoice_xml", body);
      EXPECT_EQ(rows_have_files(), 0) << point;
    }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0);
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  const auto r = s.post("/ipc/import_invoice_xml", body);
  EXPECT_EQ(r.first, 200);
  EXPECT_NE(r.second.find(R"("imported":1)"), std::string::npos) << r.second;
  EXPECT_EQ(rows_have_files(), 1);
}
