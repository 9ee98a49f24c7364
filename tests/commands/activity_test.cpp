// The activity log of a company and its CSV export, from audit rows to bytes.
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::TestApp;

namespace {

void audit(TestApp& t, const std::string& id, const std::string& action, const std::string& entity,
           std::optional<std::string> company, std::optional<std::string> metadata, std::int64_t at) {
  auto c = t.pool().acquire();
  c->prepare(
       "INSERT INTO audit_log (id, action, entity_type, entity_id, company_id, metadata, created_at) "
       "VALUES (?1, ?2, 'x', ?3, ?4, ?5, ?6)")
      .bind(1, id)
      .bind(2, action)
      .bind(3, entity)
      .bind(4, company)
      .bind(5, metadata)
      .bind(6, at)
      .run();
}

}  // namespace

TEST(ActivityLog, CompanyRowsAndBackgroundRunsOnlyNewestFirst) {
  TestApp t;
  t.sign_in("viewer");
  audit(t, "r1", "invoice_created", "inv-1", "c1", "FACT-1", 100);
  audit(t, "r2", "invoice_created", "inv-2", "c2", "FACT-2", 200);  // another company
  audit(t, "r3", "background_task_run", "poll_status", std::nullopt, R"({"result":"ok"})", 300);
  audit(t, "r4", "LOGIN", "u1", "c1", std::nullopt, 400);            // not an activity action
  audit(t, "r5", "company_updated", "c1", "c1", std::nullopt, 500);
  EXPECT_EQ(t.call_text("get_activity_log", {{"companyId", "c1"}}),
            R"([{"id":"r5","entityId":"c1","metadata":"","createdAt":500,"task":"Datele companiei modificate","result":""},)"
            R"({"id":"r3","entityId":"poll_status","metadata":"{\"result\":\"ok\"}","createdAt":300,)"
            R"("task":"Sarcină automată","result":"Reușit"},)"
            R"({"id":"r1","entityId":"inv-1","metadata":"FACT-1","createdAt":100,"task":"Factură creată","result":"FACT-1"}])");
  EXPECT_EQ(t.call_text("get_activity_log", {{"companyId", "no-such-company"}}),
            R"([{"id":"r3","entityId":"poll_status","metadata":"{\"result\":\"ok\"}","createdAt":300,)"
            R"("task":"Sarcină automată","result":"Reușit"}])");
}

TEST(ActivityLog, CsvBytes) {
  TestApp t;
  t.sign_in("viewer");
  EXPECT_EQ(t.call("export_activity_log_csv", {{"companyId", "c1"}}).value, "\xEF\xBB\xBFID,Task,Rezultat,Timp\r\n");

  audit(t, "r1", "background_task_run", "=cmd,a", std::nullopt, R"({"result":"ok"})", 0);
  audit(t, "r2", "invoice_updated", "line\nbreak \"q\"", "c1", "-2 lei", 1738332309);  // 2025-01-31 14:05:09
  audit(t, "r3", "invoice_deleted", "@x", "c1", std::nullopt, 253402300800);           // past year 9999
  auto r = t.call("export_activity_log_csv", {{"companyId", "c1"}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value.get<std::string>(),
            "\xEF\xBB\xBF"
            "ID,Task,Rezultat,Timp\r\n"
            "r3,\"'@x\",\"\",253402300800\r\n"
            "r2,\"line\nbreak \"\"q\"\"\",\"'-2 lei\",2025-01-31 14:05:09\r\n"
            "r1,\"'=cmd,a\",\"{\"\"result\"\":\"\"ok\"\"}\",1970-01-01 00:00:00\r\n");
}

TEST(ActivityLog, CapsOf50And500) {
  TestApp t;
  t.sign_in("viewer");
  {
    auto c = t.pool().acquire();
    db::Transaction tx(*c);
    for (int i = 0; i < 600; ++i)
      c->prepare(
           "INSERT INTO audit_log (id, action, entity_type, entity_id, company_id, metadata, created_at) "
           "VALUES (?1, 'invoice_created', 'invoice', 'inv', 'c1', 'm', ?2)")
          .bind(1, "r" + std::to_string(i))
          .bind(2, 1000 + i)
          .run();
    tx.commit();
  }
  auto log = t.call("get_activity_log", {{"companyId", "c1"}});
  ASSERT_EQ(log.value.size(), 50u);
  EXPECT_EQ(log.value[0]["id"], "r599");
  const std::string csv = t.call("export_activity_log_csv", {{"companyId", "c1"}}).value;
  std::size_t lines = 0;
  for (std::size_t p = 0; (p = csv.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 501u);
  EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBFID,Task,Rezultat,Timp\r\nr599,"));
  EXPECT_NE(csv.find("\r\nr100,"), std::string::npos);
  EXPECT_EQ(csv.find("\r\nr99,"), std::string::npos);
}

// What the card shows names every document by its number and day, the company
// by its name and a background run by its task: no id of the program.
TEST(ActivityLog, EntriesNameTheirDocumentsWithoutIds) {
  books::Books b;
  b.on("2026-03-10");
  b.t.advance(std::chrono::seconds(5));
  const std::string draft = b.invoice().line("Servicii", "1000.00").date("2026-03-10").draft();
  b.t.advance(std::chrono::seconds(5));
  const std::string copy = b.ok("duplicate_invoice", {{"invoiceId", draft}, {"companyId", b.co}});
  const Json log = b.ok("get_activity_log", {{"companyId", b.co}});
  std::vector<std::string> lines;
  for (const auto& e : log) lines.push_back(e["task"].get<std::string>() + " | " + e["result"].get<std::string>());
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("Factură duplicată — FACT-0002 din 10.03.2026, Client SRL | copie după factura FACT-0001")) << log;
  EXPECT_TRUE(has("Factură creată — FACT-0001 din 10.03.2026, Client SRL | ")) << log;
  EXPECT_TRUE(has("Companie creată — Firma Mea SRL | CUI RO12345674")) << log;
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(draft), std::string::npos) << line;
    EXPECT_EQ(line.find(copy), std::string::npos) << line;
    EXPECT_EQ(line.find(b.co), std::string::npos) << line;
  }
}
