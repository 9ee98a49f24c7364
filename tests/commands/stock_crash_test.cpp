// The program killed in the middle of a transfer leaves no part of it: after
// each restart the file is sound, every transfer has its two rows, and the
// figures are those a full recompute gives. Transfers left incomplete by
// older versions are removed at start-up, with a line in the log.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "support/log.h"
#include "app/startup.h"
#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::Serve;

namespace {

std::string one_text(const std::filesystem::path& db, const std::string& sql) {
  auto c = tavorin::db::Connection::open(db.string());
  auto st = c.prepare(sql);
  if (!st.step() || st.is_null(0)) return "NULL";
  if (st.column_type(0) == SQLITE_INTEGER) return std::to_string(st.get_int(0));
  return st.get_text(0);
}

}  // namespace

// A handful of kills keeps the test short; each stops a transfer inside its
// transaction, after its issue row was written.
TEST(StockCrash, KilledTransfersLeaveNothingAndTheRestStaysWhole) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db = data / "data.db";
  const std::string point = "stock.transfer.after_issue";
  std::string company, main, depot;
  constexpr int kKills = 4;
  for (int round = 0; round <= kKills; ++round) {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    if (round == 0) {
      auto co = s.post("/ipc/create_company",
                       R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
      ASSERT_EQ(co.first, 200) << co.second;
      company = Json::parse(co.second)["id"];
      main = Json::parse(s.post("/ipc/get_default_gestiune_id", R"({"companyId":")" + company + R"("})").second);
      auto dep = s.post("/ipc/create_gestiune",
                        R"({"companyId":")" + company + R"(","input":{"cod":"DEP","denumire":"Depozit"}})");
      depot = Json::parse(dep.second)["id"];
      auto p = s.post("/ipc/create_product",
                      R"({"companyId":")" + company + R"(","input":{"name":"Marfa","unit":"buc"}})");
      ASSERT_EQ(p.first, 200) << p.second;
    }
    const std::string product = one_text(db, "SELECT id FROM products");
    auto receipt = s.post("/ipc/record_stock_receipt",
                          R"({"input":{"companyId":")" + company + R"(","productId":")" + product +
                              R"(","entryDate":"2025-01-0)" + std::to_string(round + 1) +
                              R"(","qty":"10","unitCost":"3.33"}})");
    ASSERT_EQ(receipt.first, 200) << receipt.second;
    const std::string transfer = R"({"companyId":")" + company + R"(","input":{"productId":")" + product +
                                 R"(","fromGestiuneId":")" + main + R"(","toGestiuneId":")" + depot +
                                 R"(","transferDate":"2025-01-1)" + std::to_string(round) + R"(","qty":"3"}})";
    // One transfer that completes, then one killed half-way.
    ASSERT_EQ(s.post("/ipc/transfer_stock", transfer).first, 200);
    if (round == kKills) break;
    ASSERT_EQ(s.post("/test/pause", R"({"name":")" + point + R"("})").first, 200);
    std::thread killed([&] { s.post("/ipc/transfer_stock", transfer, std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":")" + point + R"(","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":")" + point + R"(","reached":true})");
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    killed.join();

    EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), "0");
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM stock_transfers"), std::to_string(round + 1));
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM stock_transfers t WHERE (SELECT COUNT(*) FROM stock_ledger l WHERE "
                           "l.doc_ref = t.id AND l.direction='OUT') <> 1 OR (SELECT COUNT(*) FROM stock_ledger l "
                           "WHERE l.doc_ref = t.id AND l.direction='IN') <> 1"),
              "0");
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM stock_ledger WHERE doc_type='TRANSFER' AND doc_ref NOT IN (SELECT "
                           "id FROM stock_transfers)"),
              "0");
  }
  // The figures equal a recompute: the cache is the sum of the last rows and
  // the ledger holds the company's stock value.
  const auto stock_value = one_text(db, "SELECT stock_value FROM products");
  EXPECT_EQ(stock_value, "166.50");  // 5 receipts of 10 at 3.33, transfers move no value out
  EXPECT_EQ(one_text(db, "SELECT printf('%.2f', SUM(CAST(debit AS REAL) - CAST(credit AS REAL))) FROM gl_entry "
                         "WHERE account_code='371'"),
            stock_value);
  EXPECT_EQ(one_text(db, "SELECT group_concat(value, ' ') FROM (SELECT value FROM stock_transfers ORDER BY "
                         "transfer_date)"),
            "9.99 9.99 9.99 9.99 9.99");
}

TEST(StockCrash, AnIncompleteTransferIsRemovedAtStartUp) {
  tavorin::fixture::TestApp t;
  t.sign_in("admin");
  const auto co = t.add_company("RO12345674", "Firma Mea SRL");
  tavorin::fixture::exec(t, "INSERT INTO products (id, company_id, name) VALUES ('p-1', '" + co + "', 'Marfa')");
  const std::string main = t.call("get_default_gestiune_id", {{"companyId", co}}).value;
  ASSERT_EQ(t.call_text("record_stock_receipt", {{"input", {{"companyId", co}, {"productId", "p-1"},
                                                            {"entryDate", "2025-01-01"}, {"qty", "5"},
                                                            {"unitCost", "2"}}}}),
            "null");
  // What a cut transfer left: its issue, with the transfer's mark, without its document.
  tavorin::fixture::exec(t, "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, direction, qty, "
                            "doc_type, doc_ref, source_type, source_id, gestiune_id) VALUES ('half', '" + co +
                            "', 'p-1', '2025-01-02', 'OUT', '2.000000', 'TRANSFER', 'gone', 'TRANSFER', 'gone', '" +
                            main + "')");
  // A receipt typed by hand as TRANSFER, which an older version accepted and
  // acknowledged: it is the user's, and stays.
  tavorin::fixture::exec(t, "INSERT INTO products (id, company_id, name) VALUES ('p-2', '" + co + "', 'Alta')");
  tavorin::fixture::exec(t, "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, direction, qty, "
                            "doc_type, doc_ref, source_type, gestiune_id) VALUES ('typed', '" + co +
                            "', 'p-2', '2025-01-02', 'IN', '3.000000', 'TRANSFER', 'T-7', 'MANUAL', '" + main + "')");
  std::vector<std::string> lines;
  std::mutex mu;
  const int obs = tavorin::log::add_observer(
      [&](tavorin::log::Level, std::string_view target, std::string_view msg, const tavorin::log::Fields& f) {
        std::lock_guard lock(mu);
        std::string line = std::string(target) + " " + std::string(msg);
        for (const auto& [k, v] : f) line += " " + k + "=" + v;
        lines.push_back(line);
      });
  tavorin::start_background(t.app(), t.pool(), false);
  tavorin::log::remove_observer(obs);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "rovendra_desktop_lib Recovered incomplete stock transfers at startup company=" + co +
                          " recovered=1"),
            lines.end());
  EXPECT_EQ(tavorin::fixture::q_int(t, "SELECT COUNT(*) FROM stock_ledger WHERE doc_ref='gone'"), 0);
  EXPECT_EQ(tavorin::fixture::q_int(t, "SELECT COUNT(*) FROM stock_ledger WHERE id='typed'"), 1);
  EXPECT_EQ(tavorin::fixture::q_text(t, "SELECT stock_qty || ' ' || stock_value FROM products WHERE id='p-1'"),
            "5.000000 10.00");
  // A stock-taking row of type TRANSFER without a reference is never touched.
  tavorin::fixture::exec(t, "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, direction, qty, "
                            "doc_type, source_type, gestiune_id) VALUES ('inv', '" + co +
                            "', 'p-1', '2025-01-03', 'IN', '1.000000', 'TRANSFER', 'INVENTORY', '" + main + "')");
  tavorin::start_background(t.app(), t.pool(), false);
  EXPECT_EQ(tavorin::fixture::q_int(t, "SELECT COUNT(*) FROM stock_ledger WHERE id='inv'"), 1);
}
