// The reads the overview and the payment tracking page wait on answer from an
// index: on ten years of books a plan that falls back to reading every row of
// its table (and sorting them) costs tens of milliseconds where the index
// costs a few. Each case runs the read through its command and looks at the
// plan of the very statement its store kept prepared.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using tavorin::Json;

namespace {

// The plan's lines of each statement the pool's connections keep prepared
// whose text holds `part`.
std::vector<std::string> plans_of(fixture::TestApp& t, const std::string& part) {
  std::vector<db::PooledConnection> all;
  for (int i = 0; i < 5; ++i) all.push_back(t.pool().acquire());
  std::vector<std::string> out;
  for (auto& c : all) {
    std::vector<std::string> texts;
    for (sqlite3_stmt* st = sqlite3_next_stmt(c->raw(), nullptr); st; st = sqlite3_next_stmt(c->raw(), st))
      if (const char* sql = sqlite3_sql(st); sql && std::string(sql).find(part) != std::string::npos)
        texts.emplace_back(sql);
    for (const auto& sql : texts) {
      std::string plan;
      auto eqp = c->prepare("EXPLAIN QUERY PLAN " + sql);
      while (eqp.step()) plan += eqp.get_text(3) + "\n";
      out.push_back(sql + "\n" + plan);
    }
  }
  return out;
}

}  // namespace

TEST(ReadPlans, TheOverviewsAndPaymentTrackingsReadsSearchAnIndexAndSortNothing) {
  books::Books b;
  const std::string inv = b.invoice().line("Servicii", "100.00", "21").date("2026-03-10").marked();
  b.payment(inv, "121.00").date("2026-03-12").make();
  struct Case {
    const char* command;
    Json args;
    const char* statement;  // a part of its text
    const char* index;      // the index it must read through; nullptr: any
    bool walks_index = false;  // reads the index from its start, in order, up to a limit
  } cases[] = {
      {"list_invoices",
       {{"filter", {{"companyId", b.co}, {"statuses", {"REJECTED"}}, {"page", {{"offset", 0}, {"limit", 1}}}}}},
       "FROM invoices WHERE 1 AND company_id = ?1 AND status IN ('REJECTED')",
       "idx_invoices_company_status_date"},
      {"list_invoices",
       {{"filter", {{"companyId", b.co}, {"page", {{"offset", 0}, {"limit", 10}}}}}},
       "FROM invoices WHERE 1 AND company_id = ?1 ORDER BY",
       "idx_invoices_company_issue_date"},
      {"list_received_invoices",
       {{"filter", {{"companyId", b.co}, {"page", {{"offset", 0}, {"limit", 300}}}}}},
       "FROM received_invoices WHERE 1 AND company_id = ?1 ORDER BY",
       "idx_received_company_newest"},
      {"list_received_invoices",
       {{"filter", {{"companyId", b.co}, {"statuses", {"REJECTED"}}}}},
       "FROM received_invoices WHERE 1 AND company_id = ?1 AND status IN ('REJECTED')",
       nullptr},
      {"list_notifications", {{"onlyUnread", false}}, "FROM notifications ORDER BY created_at DESC",
       "idx_notifications_newest", true},
      {"list_notifications", {{"onlyUnread", true}}, "FROM notifications WHERE is_read = 0 ORDER BY",
       "idx_notifications_unread_newest"},
      {"get_payments_collected", {{"companyId", b.co}}, "FROM payment_plain_lei_totals WHERE company_id = ?1", nullptr},
      {"get_payments_collected", {{"companyId", b.co}}, "SELECT invoice_id, amount, currency FROM payments",
       "COVERING INDEX idx_payments_company_not_plain"},
      {"intrastat_status", {{"companyId", b.co}, {"asOf", "2026-12-31"}},
       "vl.vat_category = 'K' AND COALESCE(ri.intra_eu_kind", "idx_received_company_booked"},
      {"intrastat_status", {{"companyId", b.co}, {"asOf", "2026-12-31"}},
       "li.vat_category = 'K' AND COALESCE(li.revenue_kind", nullptr},
  };
  for (const auto& c : cases) {
    auto r = b.t.call(c.command, c.args);
    ASSERT_TRUE(r.ok) << c.command << ": " << r.value;
    const auto plans = plans_of(b.t, c.statement);
    ASSERT_FALSE(plans.empty()) << c.command << ": no statement kept with " << c.statement;
    for (const auto& p : plans) {
      EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << p;
      if (c.walks_index)
        EXPECT_NE(p.find(std::string("SCAN notifications USING INDEX ") + c.index), std::string::npos) << p;
      else
        EXPECT_EQ(p.find("SCAN "), std::string::npos) << p;
      if (c.index) EXPECT_NE(p.find(c.index), std::string::npos) << p;
    }
  }
}

// The received invoices page asks at each opening which invoices are held for
// their payable total: read through the company's NEW invoices, not by walking
// every received invoice of its years in date order. The answer is the one the
// whole table gives: the held NEW invoices of the company alone, newest first.
TEST(ReadPlans, TheReceivedInvoicesHeldForTheirTotalAreReadFromTheCompanysNewOnes) {
  books::Books b;
  const std::string other = b.company({.cui = "RO16341004", .name = "Alta SRL"});
  auto held = [&](const std::string& number, const std::string& day, const std::string& company) {
    return b.received().of(company).number(number).date(day).line("Marfă", "200.00").payable("999999.00").make();
  };
  const std::string march = held("FZ-1", "2026-03-02", b.co);
  const std::string april = held("FZ-2", "2026-04-10", b.co);
  const std::string reviewed = held("FZ-3", "2026-04-20", b.co);
  held("FZ-4", "2026-05-01", other);
  b.received().number("FZ-5").date("2026-05-02").line("Marfă", "200.00").make();
  b.ok("update_received_status", {{"id", reviewed}, {"companyId", b.co}, {"status", "REVIEWED"}});

  const Json notices = b.ok("list_received_file_notices", {{"companyId", b.co}});
  std::vector<std::string> listed;
  for (const auto& t : notices["totalsToReview"]) listed.push_back(t["id"].get<std::string>());
  EXPECT_EQ(listed, (std::vector<std::string>{april, march})) << compact(notices);
  std::vector<std::string> whole;
  {
    auto c = b.t.pool().acquire();
    auto st = c->prepare(
        "SELECT id FROM received_invoices NOT INDEXED WHERE company_id = ?1 AND total_check IS NOT NULL AND "
        "status = 'NEW' ORDER BY issue_date DESC, id");
    st.bind(1, b.co);
    while (st.step()) whole.push_back(st.get_text(0));
  }
  EXPECT_EQ(listed, whole);

  const auto plans = plans_of(b.t, "currency, total_check FROM received_invoices");
  ASSERT_FALSE(plans.empty()) << "no statement kept for the held totals";
  for (const auto& p : plans)
    EXPECT_NE(p.find("SEARCH received_invoices USING INDEX idx_received_company_status (company_id=? AND status=?)"),
              std::string::npos)
        << p;
}
