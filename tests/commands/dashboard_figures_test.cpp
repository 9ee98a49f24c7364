// The overview's one call: every figure it answers is the one the separate
// reports give on the same books (the balance sheet's cash at each month's
// end, the month's VAT without its closing, the profit and loss of the month,
// of the month before and of the trend, the aged receivables and payables).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>

#include "db/pool.h"
#include "reports/aging.h"
#include "reports/dashboard.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;

namespace {

Json range(const std::string& co, const std::string& first, const std::string& last) {
  return {{"companyId", co}, {"periodFrom", first}, {"periodTo", last}};
}

Json aging_totals(books::Books& b, const std::string& direction, const std::string& as_of) {
  Json r = b.ok("aging_report", {{"companyId", b.co}, {"direction", direction}, {"asOf", as_of}});
  return {{"asOf", r["asOf"]}, {"direction", r["direction"]}, {"totals", r["totals"]}, {"unconverted", r["unconverted"]}};
}

// A sale of 1,000.00 due 2026-02-10 with 300.00 of it paid on 2026-03-05, and
// a purchase of 400.00 with 84.00 of it paid on 2026-03-10: the sale's id.
std::string sale_and_purchase_part_paid(books::Books& b) {
  const std::string sold = b.invoice().line("Servicii", "1000.00").date("2026-02-02").due("2026-02-10").make();
  b.payment(sold, "300.00").bank().date("2026-03-05").make();
  const std::string bought = b.received().number("FZ-1").line("Materiale", "400.00").date("2026-02-05").make();
  b.supplier_payment(bought, "84.00").bank().date("2026-03-10").make();
  return sold;
}

// The figures read on the one connection, in a read transaction of their own.
Json figures_on_one_connection(db::Connection& c, const reports::DashboardRequest& req) {
  db::Transaction tx(c, db::Transaction::Mode::Deferred);
  return reports::dashboard_figures(c, req);
}

}  // namespace

TEST(DashboardFigures, OneCallAnswersWhatTheSeparateReportsGive) {
  books::Books b;
  // Four months of work: sales paid in part in cash and by bank, purchases
  // paid in part, a sale in euro, the ledger generated month by month.
  const char* const months[][3] = {{"2026-01-10", "2026-01-31", "2026-01"},
                                   {"2026-02-10", "2026-02-28", "2026-02"},
                                   {"2026-03-10", "2026-03-31", "2026-03"},
                                   {"2026-04-10", "2026-04-30", "2026-04"}};
  int n = 0;
  for (const auto& m : months) {
    ++n;
    const std::string day = m[0];
    const std::string sale = b.invoice().line("Servicii", std::to_string(1000 * n) + ".00").date(day).due(m[1]).make();
    b.payment(sale, std::to_string(300 * n) + ".00").cash().date(m[1]).make();
    const std::string other = b.invoice().line("Marfă", "250.00", "11").date(day).make();
    b.payment(other, "100.00").bank().date(m[1]).make();
    const std::string bought =
        b.received().number("F-" + std::to_string(n)).line("Materiale", std::to_string(400 * n) + ".00").date(day).make();
    b.supplier_payment(bought, "200.00").bank().date(m[1]).make();
    if (n == 3) b.invoice().line("Consultanță", "100.00").currency("EUR", "4.9").date(day).make();
    b.generate_ledger(std::string(m[2]) + "-01", m[1]);
  }

  // March is shown; the trend ends in April.
  const Json got = b.ok("get_dashboard_figures", {{"companyId", b.co}, {"month", "2026-03"}, {"trendTo", "2026-04"}});

  EXPECT_EQ(got["month"], "2026-03");
  EXPECT_EQ(got["cashBank"], b.ok("bilant", range(b.co, "2026-03-01", "2026-03-31"))["cashBank"]);
  const char* const trend[][3] = {{"2025-11", "2025-11-01", "2025-11-30"}, {"2025-12", "2025-12-01", "2025-12-31"},
                                  {"2026-01", "2026-01-01", "2026-01-31"}, {"2026-02", "2026-02-01", "2026-02-28"},
                                  {"2026-03", "2026-03-01", "2026-03-31"}, {"2026-04", "2026-04-01", "2026-04-30"}};
  ASSERT_EQ(got["cashTrend"].size(), 6u);
  ASSERT_EQ(got["profitAndLossTrend"].size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(trend[i][0]);
    EXPECT_EQ(got["cashTrend"][i]["month"], trend[i][0]);
    EXPECT_EQ(got["cashTrend"][i]["cashBank"], b.ok("bilant", range(b.co, trend[i][1], trend[i][2]))["cashBank"]);
    EXPECT_EQ(got["profitAndLossTrend"][i], b.ok("profit_and_loss", range(b.co, trend[i][1], trend[i][2])));
  }
  EXPECT_NE(got["cashBank"], "0.00");

  Json tb = range(b.co, "2026-03-01", "2026-03-31");
  tb["excludeSourceTypes"] = Json::array({"VAT_CLOSE"});
  Json vat_rows = Json::array();
  const Json balance = b.ok("trial_balance", tb);
  for (const auto& row : balance["rows"])
    if (row["accountCode"] == "4426" || row["accountCode"] == "4427") vat_rows.push_back(row);
  EXPECT_EQ(vat_rows.size(), 2u);
  EXPECT_EQ(got["vatRows"], vat_rows);

  EXPECT_EQ(got["profitAndLoss"], b.ok("profit_and_loss", range(b.co, "2026-03-01", "2026-03-31")));
  EXPECT_EQ(got["previousProfitAndLoss"], b.ok("profit_and_loss", range(b.co, "2026-02-01", "2026-02-28")));
  EXPECT_EQ(got["receivables"], aging_totals(b, "RECEIVABLE", "2026-03-31"));
  EXPECT_EQ(got["payables"], aging_totals(b, "PAYABLE", "2026-03-31"));
  EXPECT_NE(got["receivables"]["totals"]["totalOutstanding"], "0.00");
  EXPECT_NE(got["payables"]["totals"]["totalOutstanding"], "0.00");
}

TEST(DashboardFigures, AMonthThatIsNotOneIsRefused) {
  books::Books b;
  for (const char* bad : {"2026-13", "2026-3", "martie", ""}) {
    SCOPED_TRACE(bad);
    const auto r = b.t.call("get_dashboard_figures", {{"companyId", b.co}, {"month", bad}, {"trendTo", "2026-04"}});
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.value["message"], "Date invalide: Luna aleasă nu este validă (aaaa-ll).");
  }
  const auto r = b.t.call("get_dashboard_figures", {{"companyId", b.co}, {"month", "2026-03"}, {"trendTo", "x"}});
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.value["message"], "Date invalide: Luna de final a tendinței nu este validă (aaaa-ll).");
}

// The ages on the overview are the aged balance's own totals on books where
// what is open at the month's end is not what is open now: payments before
// and after the day, an invoice paid to the last ban, one issued after the
// day, one credited in full, one in euro overdue by months, and purchases
// paid in part, in full and after the day.
TEST(DashboardFigures, TheAgesAreTheAgedBalancesTotalsAtEachMonthsEnd) {
  books::Books b;
  // In the order of their numbers. 100 EUR + 21% = 121 EUR at 4.9, of which
  // 21 EUR paid: 490.00 lei, due four months before the day; the others
  // 1,000.00 + 21% VAT = 1,210.00 lei.
  const std::string euro =
      b.invoice().line("Consultanță", "100.00").currency("EUR", "4.9").date("2025-11-20").due("2025-12-01").make();
  const std::string paid_later = b.invoice().line("Servicii", "1000.00").date("2026-01-05").due("2026-01-20").make();
  const std::string paid = b.invoice().line("Servicii", "1000.00").date("2026-02-02").due("2026-02-10").make();
  const std::string last_ban = b.invoice().line("Servicii", "1000.00").date("2026-02-03").due("2026-02-10").make();
  const std::string credited = b.invoice().line("Servicii", "1000.00").date("2026-02-05").due("2026-02-15").make();
  const std::string part_paid = b.invoice().line("Servicii", "1000.00").date("2026-03-01").due("2026-03-15").make();
  b.invoice().line("Servicii", "1000.00").date("2026-03-10").due("2026-03-31").make();
  b.on("2026-03-20");
  b.storno(credited);
  b.invoice().line("Servicii", "1000.00").date("2026-04-02").due("2026-04-30").make();
  b.payment(euro, "21.00").bank().currency("EUR", "4.95").date("2026-01-10").make();
  b.payment(last_ban, "1209.99").cash().date("2026-02-20").make();
  b.payment(part_paid, "500.00").bank().date("2026-03-20").make();
  b.payment(paid, "1210.00").bank().date("2026-03-25").make();
  b.payment(paid_later, "1210.00").bank().date("2026-04-05").make();

  const std::string bought = b.received().number("FZ-1").line("Materiale", "400.00").date("2026-03-05").make();
  b.supplier_payment(bought, "200.00").bank().date("2026-03-10").make();
  const std::string bought_paid_later =
      b.received().number("FZ-2").line("Materiale", "1000.00").date("2026-01-15").make();
  b.supplier_payment(bought_paid_later, "1210.00").bank().date("2026-04-10").make();
  const std::string bought_paid = b.received().number("FZ-3").line("Materiale", "1000.00").date("2026-02-20").make();
  b.supplier_payment(bought_paid, "1210.00").bank().date("2026-03-31").make();

  const Json march = b.ok("get_dashboard_figures", {{"companyId", b.co}, {"month", "2026-03"}, {"trendTo", "2026-03"}});
  struct Expected {
    const char* direction;
    const char* total;
    const char* buckets[5];  // current, 1-30, 31-60, 61-90, over 90
  };
  const Expected expected[] = {
      {"receivables", "3620.00", {"1210.00", "710.00", "0.00", "1210.00", "490.00"}},
      {"payables", "1494.00", {"0.00", "284.00", "0.00", "1210.00", "0.00"}},
  };
  const char* const bucket_keys[] = {"current", "d130", "d3160", "d6190", "over90"};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.direction);
    const Json& totals = march[e.direction]["totals"];
    EXPECT_EQ(totals["totalOutstanding"], e.total);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(totals[bucket_keys[i]], e.buckets[i]) << bucket_keys[i];
    EXPECT_EQ(march[e.direction]["unconverted"], 0);
  }

  // Every month's end from before the first invoice to after the last payment.
  const char* const months[][2] = {{"2025-10", "2025-10-31"}, {"2025-11", "2025-11-30"}, {"2026-01", "2026-01-31"},
                                   {"2026-02", "2026-02-28"}, {"2026-03", "2026-03-31"}, {"2026-04", "2026-04-30"}};
  for (const auto& [month, last_day] : months) {
    SCOPED_TRACE(month);
    const Json got = b.ok("get_dashboard_figures", {{"companyId", b.co}, {"month", month}, {"trendTo", month}});
    EXPECT_EQ(got["receivables"], aging_totals(b, "RECEIVABLE", last_day));
    EXPECT_EQ(got["payables"], aging_totals(b, "PAYABLE", last_day));
  }
}

// The ageing hands the payments and the invoices from the thread that reads
// them to the one that sums them in chunks, the first of 16 rows and each
// next one larger: books of more than one chunk each, paid whole, in part, after the day or not at all, give
// the overview and the aged balance the open amounts the books hold, with
// the payments read on the call's connection or on one beside it (the aged
// balance's partners' lines too).
TEST(DashboardFigures, TheAgesCountEveryChunkOfManyInvoicesAndPayments) {
  books::Books b;
  constexpr int kInvoices = 50;
  std::int64_t open_bani = 0;
  for (int i = 0; i < kInvoices; ++i) {
    const int net = 100 + i;
    const std::int64_t total = static_cast<std::int64_t>(net) * 121;  // bani, with 21% VAT
    // Issued in the order of their numbers over the first 80 days of the year.
    const int d = i * 80 / kInvoices;
    char day[11];
    std::snprintf(day, sizeof day, "2026-%02d-%02d", d < 31 ? 1 : d < 59 ? 2 : 3, d < 31 ? d + 1 : d < 59 ? d - 30 : d - 58);
    const std::string id =
        b.invoice().line("Servicii", std::to_string(net) + ".00").date(day).due("2026-04-30").make();
    if (i % 3 == 0) {
      // Paid whole; one in five of them only after the month's end.
      char text[24];
      std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(total / 100),
                    static_cast<long long>(total % 100));
      const bool after = i % 5 == 0;
      b.payment(id, text).bank().date(after ? "2026-04-10" : "2026-03-28").make();
      if (after) open_bani += total;
    } else if (i % 3 == 1) {
      b.payment(id, "50.00").bank().date("2026-03-29").make();
      open_bani += total - 5000;
    } else {
      open_bani += total;
    }
  }
  char expected[32];
  std::snprintf(expected, sizeof expected, "%lld.%02lld", static_cast<long long>(open_bani / 100),
                static_cast<long long>(open_bani % 100));
  const Json march = b.ok("get_dashboard_figures", {{"companyId", b.co}, {"month", "2026-03"}, {"trendTo", "2026-03"}});
  EXPECT_EQ(march["receivables"]["totals"]["totalOutstanding"], expected);
  EXPECT_EQ(march["receivables"]["totals"]["current"], expected);
  EXPECT_EQ(march["receivables"], aging_totals(b, "RECEIVABLE", "2026-03-31"));
  const Json report = b.ok("aging_report", {{"companyId", b.co}, {"direction", "RECEIVABLE"}, {"asOf", "2026-03-31"}});
  ASSERT_EQ(report["rows"].size(), 1u);
  EXPECT_EQ(report["rows"][0]["totalOutstanding"], expected);

  auto& pool = b.t.pool();
  auto c = pool.acquire();
  const reports::DashboardRequest req{b.co, "PROFIT", "2026-03", "2026-03"};
  {
    reports::SameBooksBeside same(pool, std::chrono::seconds(10));
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    EXPECT_EQ(reports::dashboard_figures(*c, pool, req, same)["receivables"], march["receivables"]);
    EXPECT_TRUE(same.used());
  }
  // The aged balance with its partners' lines, read the same way: at a day it
  // steps only the invoices that may be open then, and needs no second connection.
  reports::SameBooksBeside same(pool, std::chrono::seconds(10));
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  EXPECT_EQ(reports::aging_json(reports::receivables_aging(*c, same, b.co, "2026-03-31", true)), report);
  EXPECT_FALSE(same.used());
}

// The receivables' payments and the ledger's figures are read on a second
// connection only when its read transaction sees the books the call's does:
// then the answer is the one connection's; a payment committed after the
// call's first read and before the other's begins leaves the other unused,
// and the call answers its own books, without the payment.
TEST(DashboardFigures, TheConnectionBesideReadsOnlyWhenItSeesTheCallsBooks) {
  books::Books b;
  const std::string sold = sale_and_purchase_part_paid(b);
  b.generate_ledger("2026-02-01", "2026-03-31");

  const reports::DashboardRequest req{b.co, "PROFIT", "2026-03", "2026-03"};
  auto& pool = b.t.pool();
  auto c = pool.acquire();
  const Json alone = figures_on_one_connection(*c, req);
  EXPECT_EQ(alone["receivables"]["totals"]["totalOutstanding"], "910.00");
  EXPECT_NE(alone["cashBank"], "0.00");
  {
    reports::SameBooksBeside same(pool, std::chrono::seconds(10));
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    EXPECT_EQ(reports::dashboard_figures(*c, pool, req, same), alone);
    EXPECT_TRUE(same.used());
  }
  {
    reports::SameBooksBeside same(pool, std::chrono::seconds(10));
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    // The call's first read takes its snapshot.
    EXPECT_EQ(reports::compute_aging_totals(*c, b.co, "2026-03-31", reports::AgingDirection::Receivable).totals.total,
              "910.00");
    b.payment(sold, "200.00").bank().date("2026-03-06").make();
    EXPECT_EQ(reports::dashboard_figures(*c, pool, req, same), alone);
    EXPECT_FALSE(same.used());
  }
  {
    reports::SameBooksBeside same(pool, std::chrono::seconds(10));
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    const Json now = reports::dashboard_figures(*c, pool, req, same);
    EXPECT_TRUE(same.used());
    EXPECT_EQ(now["receivables"]["totals"]["totalOutstanding"], "710.00");
  }
}

// The payables' ages are read beside the rest on a second connection of the
// pool, or by the call itself when none is to be had: both answer what the
// call on one connection answers, and a call whose pool has no connection to
// spare answers without waiting for one.
TEST(DashboardFigures, ThePayablesReadBesideOrByTheCallAreTheSame) {
  books::Books b;
  sale_and_purchase_part_paid(b);
  b.received().number("FZ-2").line("Materiale", "1000.00").date("2026-03-15").make();

  const reports::DashboardRequest req{b.co, "PROFIT", "2026-03", "2026-03"};
  auto& pool = b.t.pool();
  auto c = pool.acquire();
  const Json alone = figures_on_one_connection(*c, req);
  EXPECT_EQ(alone["payables"]["totals"]["totalOutstanding"], "1610.00");
  EXPECT_EQ(alone["receivables"]["totals"]["totalOutstanding"], "910.00");
  for (int round = 0; round < 3; ++round) {
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    EXPECT_EQ(reports::dashboard_figures(*c, pool, req), alone) << round;
  }

  // A pool of one connection, held by the call: the payables are read on it,
  // well before the pool's wait for a second one would end.
  db::PoolOptions one;
  one.path = pool.path();
  one.max_connections = 1;
  one.acquire_timeout = std::chrono::seconds(60);
  const auto single = db::Pool::open(one);
  {
    auto held = single->acquire();
    const auto started = std::chrono::steady_clock::now();
    db::Transaction tx(*held, db::Transaction::Mode::Deferred);
    EXPECT_EQ(reports::dashboard_figures(*held, *single, req), alone);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  }
  single->close();
}

// The overview of March 2026 on books with a month of history two years
// before (June 2024, whose sums reach the month's openings as a whole year),
// sales paid in full and in part, a sale credited in full, a sale in euro at
// its own rate, a purchase paid in part: every figure against the books' own
// arithmetic. VAT 19% in 2024, 21% in 2026 (Law 141/2025, from 2025-08-01).
TEST(DashboardFigures, TheFiguresOfBooksWithAnEarlierYearAreTheHandFigures) {
  books::Books b;
  // 1,000.00 + 19% = 1,190.00, paid by bank; 500.00 + 19% = 595.00 bought, paid by bank.
  const std::string old_sale = b.invoice().line("Servicii", "1000.00", "19").date("2024-06-10").due("2024-06-20").make();
  b.payment(old_sale, "1190.00").bank().date("2024-06-20").make();
  const std::string old_purchase =
      b.received().number("FZ-2024").line("Materiale", "500.00", "19").date("2024-06-12").make();
  b.supplier_payment(old_purchase, "595.00").bank().date("2024-06-25").make();
  b.generate_ledger("2024-06-01", "2024-06-30");

  // 2,000.00 + 21% = 2,420.00, due 2026-02-20, 1,000.00 of it paid: 1,420.00 open 39 days past due at March's end.
  const std::string part_paid = b.invoice().line("Servicii", "2000.00").date("2026-02-05").due("2026-02-20").make();
  b.payment(part_paid, "1000.00").bank().date("2026-02-25").make();
  b.generate_ledger("2026-02-01", "2026-02-28");

  // 1,000.00 + 21% = 1,210.00, credited in full on 2026-03-20.
  const std::string credited = b.invoice().line("Servicii", "1000.00").date("2026-03-03").due("2026-03-10").make();
  // 100 EUR + 21% = 121 EUR at 5.0000: 605.00 lei (500.00 net, 105.00 VAT), due after the day.
  b.invoice().line("Consultanță", "100.00").currency("EUR", "5.0000").date("2026-03-15").due("2026-04-15").make();
  // 1,000.00 + 21% = 1,210.00 bought on 2026-03-05, 410.00 paid: 800.00 open 26 days after its issue.
  const std::string bought = b.received().number("FZ-1").line("Materiale", "1000.00").date("2026-03-05").make();
  b.supplier_payment(bought, "410.00").bank().date("2026-03-15").make();
  b.on("2026-03-20");
  b.storno(credited);
  b.generate_ledger("2026-03-01", "2026-03-31");

  const Json got = b.ok("get_dashboard_figures", {{"companyId", b.co}, {"month", "2026-03"}, {"trendTo", "2026-03"}});

  // The bank: 1,190.00 - 595.00 in 2024, + 1,000.00 in February, - 410.00 in March.
  EXPECT_EQ(got["cashBank"], "1185.00");
  const char* const cash[][2] = {{"2025-10", "595.00"}, {"2025-11", "595.00"}, {"2025-12", "595.00"},
                                 {"2026-01", "595.00"}, {"2026-02", "1595.00"}, {"2026-03", "1185.00"}};
  ASSERT_EQ(got["cashTrend"].size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(got["cashTrend"][i]["month"], cash[i][0]);
    EXPECT_EQ(got["cashTrend"][i]["cashBank"], cash[i][1]) << cash[i][0];
  }

  // VAT without its closings: collected 190.00 (2024) + 420.00 (February) before March, then
  // 210.00 - 210.00 (the credit note) + 105.00; deductible 95.00 (2024) before, 210.00 in March.
  ASSERT_EQ(got["vatRows"].size(), 2u);
  std::map<std::string, Json> vat;
  for (const auto& row : got["vatRows"]) vat[row["accountCode"]] = row;
  EXPECT_EQ(vat["4426"]["openingDebit"], "95.00");
  EXPECT_EQ(vat["4426"]["closingDebit"], "305.00");
  EXPECT_EQ(vat["4427"]["openingCredit"], "610.00");
  EXPECT_EQ(vat["4427"]["closingCredit"], "715.00");

  // March: revenue 1,000.00 - 1,000.00 + 500.00, expense 1,000.00; February: revenue 2,000.00.
  EXPECT_EQ(got["profitAndLoss"]["totalRevenue"], "500.00");
  EXPECT_EQ(got["profitAndLoss"]["totalExpense"], "1000.00");
  EXPECT_EQ(got["profitAndLoss"]["grossResult"], "-500.00");
  EXPECT_EQ(got["previousProfitAndLoss"]["totalRevenue"], "2000.00");
  EXPECT_EQ(got["previousProfitAndLoss"]["totalExpense"], "0.00");

  // Receivables: 1,420.00 at 39 days (31-60), 605.00 not yet due; the credited sale none.
  const Json& r = got["receivables"]["totals"];
  EXPECT_EQ(r["totalOutstanding"], "2025.00");
  EXPECT_EQ(r["current"], "605.00");
  EXPECT_EQ(r["d130"], "0.00");
  EXPECT_EQ(r["d3160"], "1420.00");
  EXPECT_EQ(got["receivables"]["unconverted"], 0);
  // Payables: 800.00 at 26 days (1-30); the 2024 purchase paid.
  const Json& p = got["payables"]["totals"];
  EXPECT_EQ(p["totalOutstanding"], "800.00");
  EXPECT_EQ(p["d130"], "800.00");
  EXPECT_EQ(p["current"], "0.00");
}

// The overview's receivables weigh the invoices never paid by the sums they
// keep, without reading their payments: an invoice due on each edge of a
// bucket lands in the bucket the aged balance puts it in (days past due at
// 2026-03-31: 0 current, 1-30, 31-60, 61-90, over 90), beside one paid in
// part, one paid after the day (its payments read), one in euro, one whose
// total has one decimal, one paid off and one credited.
TEST(DashboardFigures, TheSummedInvoicesLandInTheirBucketsOnEachEdge) {
  books::Books b;
  struct Due {
    const char* day;
    int days_past_due;
  };
  const Due dues[] = {{"2025-12-30", 91}, {"2025-12-31", 90}, {"2026-01-29", 61}, {"2026-01-30", 60},
                      {"2026-02-28", 31}, {"2026-03-01", 30}, {"2026-03-30", 1},  {"2026-03-31", 0}};
  // 100.00 + 21% = 121.00 lei each; all issued on 1 December 2025 (a series is dated in the order of its numbers).
  for (const auto& d : dues) b.invoice().line("Servicii", "100.00").date("2025-12-01").due(d.day).make();
  // 1,210.00 due 2026-01-05 (85 days), 210.00 of it paid: 1,000.00 in 61-90.
  const std::string part = b.invoice().line("Servicii", "1000.00").date("2025-12-01").due("2026-01-05").make();
  // 1,210.00 due 2026-02-05 (54 days), paid whole only after the day: 31-60.
  const std::string later = b.invoice().line("Servicii", "1000.00").date("2025-12-01").due("2026-02-05").make();
  // 121 EUR at 4.9 = 592.90 lei, due 2026-03-10 (21 days): 1-30.
  b.invoice().line("Consultanță", "100.00").currency("EUR", "4.9").date("2025-12-01").due("2026-03-10").make();
  // 110.00 + 21% = 133.10 (kept as "133.1"), due 2026-03-15 (16 days): 1-30.
  b.invoice().line("Servicii", "110.00").date("2025-12-01").due("2026-03-15").make();
  // 1,210.00 paid whole before the day, and 1,210.00 credited in full: neither is owed.
  const std::string paid = b.invoice().line("Servicii", "1000.00").date("2025-12-01").due("2026-01-15").make();
  const std::string credited = b.invoice().line("Servicii", "1000.00").date("2025-12-01").due("2026-01-15").make();
  b.payment(part, "210.00").bank().date("2026-03-02").make();
  b.payment(later, "1210.00").bank().date("2026-04-02").make();
  b.payment(paid, "1210.00").bank().date("2026-03-03").make();
  b.storno(credited);

  const Json got = b.ok("get_dashboard_figures", {{"companyId", b.co}, {"month", "2026-03"}, {"trendTo", "2026-03"}});
  const Json& totals = got["receivables"]["totals"];
  EXPECT_EQ(totals["current"], "121.00");
  EXPECT_EQ(totals["d130"], "968.00");   // 121.00 + 121.00 + 592.90 + 133.10
  EXPECT_EQ(totals["d3160"], "1452.00");  // 121.00 + 121.00 + 1,210.00
  EXPECT_EQ(totals["d6190"], "1242.00");  // 121.00 + 121.00 + 1,000.00
  EXPECT_EQ(totals["over90"], "121.00");
  EXPECT_EQ(totals["totalOutstanding"], "3904.00");
  EXPECT_EQ(got["receivables"], aging_totals(b, "RECEIVABLE", "2026-03-31"));
}

// The overview's receivables read the sums the invoices' writes keep of the
// unpaid ones, by due day and by company. After each write that brings an
// invoice in or takes it out (validated, paid in part, its payment removed,
// credited, paid off), the overview's receivables at 31 March 2026 are the
// aged balance's, which weighs every invoice one by one, and the hand figure;
// an invoice issued after the day and another company's invoice never count.
TEST(DashboardFigures, TheKeptSumsOfUnpaidInvoicesFollowEveryWrite) {
  books::Books b;
  const std::string other = b.company({.cui = "9999999994", .name = "Alta SRL"});
  const std::string other_client = b.partner().name("Client Alta SRL").set("companyId", other).make();
  const auto receivables = [&](const std::string& company, const std::string& month) {
    return b.ok("get_dashboard_figures", {{"companyId", company}, {"month", month}, {"trendTo", month}})["receivables"];
  };
  std::string first, second, payment;
  struct Step {
    const char* what;
    std::function<void()> write;
    const char* total;  // owed at 31 March 2026
    const char* d6190;  // of it 61-90 days past due
  };
  const std::vector<Step> steps = {
      {"nothing issued", [] {}, "0.00", "0.00"},
      // 100.00 + 21% (Cod fiscal art. 291(1) lit. a), due 20 January: 70 days past due.
      {"an invoice validated", [&] { first = b.invoice().line("Servicii", "100.00").date("2026-01-05").due("2026-01-20").make(); },
       "121.00", "121.00"},
      {"a draft", [&] { second = b.invoice().line("Consultanță", "200.00").date("2026-03-02").due("2026-03-31").draft(); },
       "121.00", "121.00"},
      {"the draft validated, due on the day", [&] { b.mark_validated(second); }, "363.00", "121.00"},
      {"21.00 of the first paid", [&] { payment = b.payment(first, "21.00").bank().date("2026-03-10").make(); },
       "342.00", "100.00"},
      {"that payment removed",
       [&] { b.ok("delete_payment", {{"paymentId", payment}, {"companyId", b.co}}); }, "363.00", "121.00"},
      {"the first credited in full", [&] { b.storno(first); }, "242.00", "0.00"},
      {"an invoice issued in April",
       [&] { b.invoice().line("Servicii", "1000.00").date("2026-04-02").due("2026-04-30").make(); }, "242.00", "0.00"},
      {"another company's invoice",
       [&] { b.invoice().of(other, other_client).line("Servicii", "500.00").date("2026-02-02").due("2026-02-10").make(); },
       "242.00", "0.00"},
      {"the second paid off", [&] { b.payment(second, "242.00").bank().date("2026-03-20").make(); }, "0.00", "0.00"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.write();
    const Json got = receivables(b.co, "2026-03");
    EXPECT_EQ(got["totals"]["totalOutstanding"], s.total);
    EXPECT_EQ(got["totals"]["d6190"], s.d6190);
    EXPECT_EQ(got, aging_totals(b, "RECEIVABLE", "2026-03-31"));
  }
  // April's overview holds the April invoice, 1,210.00 not yet due; the other company its own 605.00.
  EXPECT_EQ(receivables(b.co, "2026-04")["totals"]["current"], "1210.00");
  EXPECT_EQ(receivables(b.co, "2026-04"), aging_totals(b, "RECEIVABLE", "2026-04-30"));
  const Json theirs =
      b.ok("aging_report", {{"companyId", other}, {"direction", "RECEIVABLE"}, {"asOf", "2026-03-31"}})["totals"];
  EXPECT_EQ(receivables(other, "2026-03")["totals"], theirs);
  EXPECT_EQ(theirs["totalOutstanding"], "605.00");
}
