// Fixed assets through the dispatcher, beyond the case file: the revaluation
// chain and its journals, disposal of plain and revalued assets, a whole
// history booked from the acquisition to the disposal that leaves nothing on
// the asset accounts, a randomised history checked against the ledger, and
// parallel runs and revaluations.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/app_fixture.h"

namespace tavorin {
namespace {

using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

// Drives the asset commands through the dispatcher and compares the journals they write with
// amounts worked out by hand or recomputed from the register tables. An asset's id ties the steps
// together: the card books its acquisition, charges accumulate, each revaluation starts from the
// value left by the one before, and the disposal clears what remains. Charges come either from
// real monthly runs or from rows planted by SQL, which leave no journal. Tests that check account
// balances therefore use real runs, while those that check the text of one journal can use planted
// rows.
struct Books {
  TestApp t;
  std::string co;
  bool seeded = false;
  Books() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
  }
  // Throws on a refusal, so it suits steps that must succeed. Where a refusal is expected, or the
  // call runs on another thread, the helpers that return the reply are used.
  Json ok(const std::string& name, const Json& args) {
    auto r = t.call(name, args);
    if (!r.ok) throw std::runtime_error(name + ": " + r.value.dump());
    return r.value;
  }
  // The source furnizor makes the card book its own cost against 404 on the acquisition date.
  // Without that entry the asset account would go negative at disposal and the balance checks
  // would fail.
  std::string asset(const std::string& code, const std::string& account, const std::string& cost, int life,
                    const std::string& start, const std::string& method = "liniara") {
    return ok("create_fixed_asset", {{"companyId", co},
                                     {"input",
                                      {{"assetCode", code},
                                       {"accountId", account},
                                       {"description", "Activ " + code},
                                       {"dateOfAcquisition", start},
                                       {"acquisitionCost", cost},
                                       {"lifeMonths", life},
                                       {"depreciationMethod", method},
                                       {"acquisitionSource", "furnizor"}}}})["id"];
  }
  // Depreciation rows as earlier runs would have left them, without journals.
  void charged(const std::string& asset, int year, int month, int months, const std::string& amount) {
    // The month carries over into the next year before the period is written: 20 months from
    // 2020-02 give 11 rows in 2020 and 9 in 2021, ending with 2021-09.
    for (int i = 0; i < months; ++i, ++month) {
      if (month > 12) month = 1, ++year;
      char period[48];
      std::snprintf(period, sizeof period, "%04d-%02d", year, month);
      // The row id is the asset id plus the period, so planting the same month twice for one asset
      // would collide. The account is 2813 for every asset, yet the disposal of an asset on 214 is
      // expected to use 2814: that account follows the asset's own account, not these rows.
      exec(t, "INSERT INTO asset_depreciation (id, company_id, asset_id, period, amount, accumulated, book_value, "
              "amort_acct) VALUES ('" + asset + period + "', '" + co + "', '" + asset + "', '" + period + "', '" +
                  amount + "', '0', '0', '2813')");
    }
  }
  cmd::Reply revalue(const std::string& asset, const std::string& fair, const std::string& date) {
    return t.call("revalue_fixed_asset", {{"companyId", co}, {"assetId", asset}, {"fairValue", fair}, {"revaluationDate", date}});
  }
  cmd::Reply dispose(const std::string& asset, const std::string& date) {
    return t.call("dispose_asset", {{"companyId", co}, {"assetId", asset}, {"disposalDate", date}});
  }
  cmd::Reply run(const std::string& from, const std::string& to) {
    return t.call("run_depreciation", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
  }
  // Runs one whole calendar month and throws if it is refused, so a long history stops at the
  // month that failed.
  Json run_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February gets its extra day when the year divides by four, which is right for every year
    // from 1901 to 2099; run_month(2024, 2) ends on 2024-02-29.
    int last = days[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
    char from[48], to[48];
    std::snprintf(from, sizeof from, "%04d-%02d-01", year, month);
    std::snprintf(to, sizeof to, "%04d-%02d-%02d", year, month, last);
    auto r = run(from, to);
    if (!r.ok) throw std::runtime_error(std::string("run ") + from + ": " + r.value.dump());
    return r.value;
  }
  // "D 2813 4000.00; C 213 4000.00; …" of one journal, in line order.
  std::string lines(const std::string& source_type, const std::string& source_id) {
    // An entry is shown as a debit when its debit text is not exactly 0.00, so this relies on
    // amounts being stored with two decimals. The inner ORDER BY on record_id gives the expected
    // strings their line order.
    return q_text(t, "SELECT group_concat(l, '; ') FROM (SELECT CASE WHEN e.debit <> '0.00' THEN 'D ' || e.account_code "
                     "|| ' ' || e.debit ELSE 'C ' || e.account_code || ' ' || e.credit END AS l FROM gl_entry e JOIN "
                     "gl_journal j ON e.journal_pk = j.id WHERE j.company_id = '" + co + "' AND j.source_type = '" +
                         source_type + "' AND j.source_id = '" + source_id + "' ORDER BY e.record_id)");
  }
  // Σdebit − Σcredit of the accounts starting with the prefix, over every journal, in bani.
  std::int64_t balance(const std::string& prefix) {
    // Each amount is rounded to whole bani before it is added, so thousands of entries sum without
    // floating error. Debit balances are positive: 9200.00 on an asset account reads 920000, while
    // 28x and 105 come out negative. The prefix 213 also takes in 2131, and an empty prefix takes
    // every account, which must give 0 in balanced books. No entries give 0 too.
    return q_int(t, "SELECT COALESCE(SUM(CAST(ROUND(CAST(e.debit AS REAL) * 100) AS INTEGER) - CAST(ROUND(CAST(e.credit "
                    "AS REAL) * 100) AS INTEGER)), 0) FROM gl_entry e JOIN gl_journal j ON e.journal_pk = j.id WHERE "
                    "j.company_id = '" + co + "' AND e.account_code LIKE '" + prefix + "%'");
  }
  // Counts over the whole company, not one asset. The transfer of a reserve at disposal is also
  // stored as ASSET_REVAL and would be counted here.
  std::int64_t journals(const std::string& source_type) {
    return q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE company_id = '" + co + "' AND source_type = '" +
                        source_type + "'");
  }
  // The company's chart, and the analytic asset account in it (one already
  // there is refused and stays). The asset's card books its acquisition
  // (account = 404) itself.
  void acquire(const std::string& account, const std::string&, const std::string&) {
    // Remembered only when the seeding succeeded, so a failed attempt is repeated on the next
    // call.
    if (!seeded) seeded = t.call("seed_standard_accounts", {{"companyId", co}}).ok;
    t.call("create_account", {{"companyId", co}, {"input", {{"accountCode", account}, {"accountName", "Mijloace fixe " + account}}}});
  }
};

TEST(AssetRevaluation, TheNetValueChainPostsItsThreeJournalsAndAnswersARepeatWithTheStoredRow) {
  Books b;
  const auto a = b.asset("MF-1", "213", "10000.00", 60, "2020-01-10");
  b.charged(a, 2020, 2, 20, "200.00");  // 4000.00 up to 2021-09

  // Net value is 10000.00 − 4000.00 = 6000.00, so a fair value of 7000 leaves a surplus of
  // 1000.00. With no earlier loss, all of it goes to the reserve.
  auto first = b.revalue(a, "7000", "2021-09-30");
  ASSERT_TRUE(first.ok) << first.value.dump();
  const auto& r1 = first.value["revaluation"];
  EXPECT_EQ(r1["fairValue"], "7000.00");
  EXPECT_EQ(r1["priorCost"], "10000.00");
  EXPECT_EQ(r1["priorAccumulated"], "4000.00");
  EXPECT_EQ(r1["priorNetValue"], "6000.00");
  EXPECT_EQ(r1["surplusOrDeficit"], "1000.00");
  EXPECT_EQ(first.value["reserveMovement"], "1000.00");
  EXPECT_EQ(first.value["income7558"], "0.00");
  EXPECT_EQ(first.value["expense655"], "0.00");
  // The accumulated 4000.00 is first set off against the cost, bringing 213 to 6000.00, and the
  // surplus then lifts it to 7000.00. After that 2813 is empty and the fair value acts as the new
  // cost.
  EXPECT_EQ(b.lines("ASSET_REVAL", r1["id"]), "D 2813 4000.00; C 213 4000.00; D 213 1000.00; C 105 1000.00");

  b.charged(a, 2021, 10, 2, "250.00");  // 500.00 since
  // From 7000.00 less 500.00 charged, the net value is 6500.00, and 5000 is 1500.00 below it. The
  // reserve of 1000.00 absorbs what it can and the other 500.00 becomes expense on 655.
  auto second = b.revalue(a, "5000", "2021-11-30");
  ASSERT_TRUE(second.ok) << second.value.dump();
  EXPECT_EQ(second.value["revaluation"]["priorCost"], "7000.00");
  EXPECT_EQ(second.value["revaluation"]["priorNetValue"], "6500.00");
  EXPECT_EQ(second.value["reserveMovement"], "-1000.00");
  EXPECT_EQ(second.value["expense655"], "500.00");
  EXPECT_EQ(b.lines("ASSET_REVAL", second.value["revaluation"]["id"]),
            "D 2813 500.00; C 213 500.00; C 213 1500.00; D 105 1000.00; D 655 500.00");

  // Spaces around the amount are accepted. Nothing was charged since November, so the net value is
  // still 5000.00 and the journal has no 2813 line. The gain of 200.00 goes to income on 7558 and
  // not to the reserve, because 500.00 was expensed the time before.
  auto third = b.revalue(a, " 5200.00 ", "2021-12-31");
  ASSERT_TRUE(third.ok) << third.value.dump();
  EXPECT_EQ(third.value["income7558"], "200.00");
  EXPECT_EQ(third.value["reserveMovement"], "0.00");
  EXPECT_EQ(b.lines("ASSET_REVAL", third.value["revaluation"]["id"]), "D 213 200.00; C 7558 200.00");
  EXPECT_EQ(b.journals("ASSET_REVAL"), 3);

  // The same request again: the same answer, nothing posted.
  auto again = b.revalue(a, "5200", "2021-12-31");
  ASSERT_TRUE(again.ok) << again.value.dump();
  // The whole answer is compared, id included, so the repeat must return the stored row. The
  // amount is compared as a number: 5200 matches the earlier 5200.00 written with spaces.
  EXPECT_EQ(again.value, third.value);
  EXPECT_EQ(b.journals("ASSET_REVAL"), 3);

  // Refusals, nothing stored.
  struct Refusal {
    std::string fair, date, text;
  };
  // The first row differs from the accepted repeat in its amount alone: same date with 5200
  // returns the stored row, with 5300 it is refused. The second date lies after the first
  // revaluation but before the last, and it is the last that counts.
  const std::vector<Refusal> refusals = {
      {"5300", "2021-12-31", "Mijlocul fix are deja o reevaluare la 31.12.2021 — nu se poate înregistra a doua la aceeași dată."},
      {"5300", "2021-10-15", "Reevaluarea trebuie să fie ulterioară ultimei reevaluări (31.12.2021)."},
      {"5300", "2021-2-15", "Data reevaluării invalidă — folosiți formatul AAAA-LL-ZZ."},
      {"5300,50", "2022-01-31", "Valoarea justă invalidă — folosiți 1234.56."},
      {"-1", "2022-01-31", "Valoarea justă nu poate fi negativă."},
  };
  for (const auto& x : refusals) {
    SCOPED_TRACE(x.fair + " " + x.date);
    auto r = b.revalue(a, x.fair, x.date);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value.dump(), validation(x.text));
  }
  EXPECT_EQ(b.journals("ASSET_REVAL"), 3);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM asset_revaluations"), 3);

  // A locked month refuses the posting, and nothing is written.
  b.ok("lock_period", {{"companyId", b.co}, {"period", "2022-01"}, {"note", nullptr}});
  // The amount is valid and the date is later than the last revaluation, so the locked month is
  // the one reason left to refuse.
  auto locked = b.revalue(a, "5300", "2022-01-31");
  EXPECT_EQ(locked.value.dump(),
            validation("Perioada ianuarie 2022 este blocată manual — reevaluarea mijlocului fix nu poate fi "
                       "postată. Deblocați perioada pentru a înregistra o corecție."));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM asset_revaluations"), 3);

  auto listed = b.ok("list_asset_revaluations", {{"companyId", b.co}, {"assetId", a}});
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["revaluationDate"], "2021-09-30");
  // Without an asset the list covers the company and starts with the newest revaluation, whereas
  // the list of one asset starts with the oldest.
  auto all = b.ok("list_asset_revaluations", {{"companyId", b.co}, {"assetId", nullptr}});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["revaluationDate"], "2021-12-31");

  // A revalued asset cannot be deleted; a disposed one cannot be revalued.
  EXPECT_FALSE(b.t.call("delete_fixed_asset", {{"id", a}, {"companyId", b.co}}).ok);
  // February lies after the last revaluation and outside the locked January, so the disposal goes
  // through and the next refusal is due to it alone.
  ASSERT_TRUE(b.dispose(a, "2022-02-28").ok);
  EXPECT_EQ(b.revalue(a, "100", "2022-03-31").value.dump(),
            validation("Mijlocul fix a fost scos din funcțiune la 28.02.2022 — nu mai poate fi reevaluat."));
}

TEST(AssetDisposal, RemovesThePlainAssetAtCostAndTheRevaluedOneAtItsLatestFairValue) {
  Books b;
  // Cost 12000 on 214 with 9000 charged since its last revaluation and a reserve of 1500.
  const auto a = b.asset("MF-214", "214", "12000.00", 120, "2018-01-10");
  // Planted directly, so the register knows this revaluation while the ledger has no journal for
  // it. The figures agree with each other: 12000.00 − 1500.00 = 10500.00 before, and 12000.00
  // after, which makes the reserve of 1500.00.
  exec(b.t, "INSERT INTO asset_revaluations (id, company_id, asset_id, revaluation_date, fair_value, prior_net_value, "
            "prior_cost, prior_accumulated, surplus_or_deficit, reserve_movement, income_amount, expense_amount, "
            "created_at) VALUES ('rv-1', '" + b.co + "', '" + a + "', '2019-12-31', '12000.00', '10500.00', "
            "'12000.00', '1500.00', '1500.00', '1500.00', '0.00', '0.00', 0)");
  b.charged(a, 2020, 1, 30, "300.00");  // 9000.00, up to June 2022
  b.charged(a, 2023, 1, 2, "300.00");   // after the disposal month: taken back
  ASSERT_TRUE(b.dispose(a, "2022-07-15").ok);
  // 12000.00 − 9000.00 leaves 3000.00 not yet depreciated, which goes to 6583. The two charges
  // planted for 2023 are not part of the 9000.00.
  EXPECT_EQ(b.lines("DISPOSAL", a), "D 2814 9000.00; D 6583 3000.00; C 214 12000.00");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM asset_depreciation WHERE asset_id = '" + a + "' AND period >= '2022-07'"), 0);
  // The reserve left on 105 moves to 1175 when the asset goes. This journal has its own source id,
  // RREAL- followed by the asset's id, which keeps it apart from the revaluations themselves.
  EXPECT_EQ(b.lines("ASSET_REVAL", "RREAL-" + a), "D 105 1500.00; C 1175 1500.00");
  EXPECT_EQ(q_text(b.t, "SELECT disposal_date || '/' || active FROM fixed_assets WHERE id = '" + a + "'"), "2022-07-15/0");

  // Cost 10000, 4000 eliminated at 7000, then 500 charged: out at 7000.
  const auto r = b.asset("MF-213", "213", "10000.00", 60, "2020-01-10");
  b.charged(r, 2020, 2, 20, "200.00");
  ASSERT_TRUE(b.revalue(r, "7000", "2021-09-30").ok);
  b.charged(r, 2021, 10, 2, "250.00");
  // One day before the last revaluation is already too early; the disposal has to start from the
  // value that revaluation set.
  EXPECT_EQ(b.dispose(r, "2021-09-29").value.dump(),
            validation("Data scoaterii din funcțiune este anterioară ultimei reevaluări (30.09.2021)."));
  // The one journal is that of MF-214, disposed above; the refused attempt added none.
  EXPECT_EQ(b.journals("DISPOSAL"), 1);
  b.ok("lock_period", {{"companyId", b.co}, {"period", "2021-12"}, {"note", nullptr}});
  EXPECT_EQ(b.dispose(r, "2021-12-15").value.dump(),
            validation("Perioada decembrie 2021 este blocată manual — casarea/cedarea mijlocului fix nu poate fi "
                       "postată. Deblocați perioada pentru a înregistra o corecție."));
  EXPECT_EQ(b.dispose(r, "2021-13-01").value.dump(),
            validation("Data scoaterii din uz este invalidă — folosiți AAAA-LL-ZZ."));
  EXPECT_EQ(b.journals("DISPOSAL"), 1);
  // After three refusals the card is still in service, so a refused disposal leaves the register
  // as untouched as the ledger.
  EXPECT_EQ(q_int(b.t, "SELECT active FROM fixed_assets WHERE id = '" + r + "'"), 1);
  // November, the month it leaves, loses the charge a run gave it: 250 of the 500 remain.
  ASSERT_TRUE(b.dispose(r, "2021-11-30").ok);
  // The fair value of 7000.00 leaves the account, not the cost of 10000.00: 7000.00 − 250.00 =
  // 6750.00 goes to 6583. The 4000.00 charged before the revaluation was already set off and does
  // not appear again.
  EXPECT_EQ(b.lines("DISPOSAL", r), "D 2813 250.00; D 6583 6750.00; C 213 7000.00");
  EXPECT_EQ(b.lines("ASSET_REVAL", "RREAL-" + r), "D 105 1000.00; C 1175 1000.00");

  // Never depreciated by the run: the whole cost to 6583; cost zero: no journal.
  const auto fresh = b.asset("MF-3", "2131", "800", 24, "2024-01-10");
  ASSERT_TRUE(b.dispose(fresh, "2024-05-31").ok);
  // With nothing accumulated there is no 2813 line at all, rather than one of 0.00.
  EXPECT_EQ(b.lines("DISPOSAL", fresh), "D 6583 800.00; C 2131 800.00");
  const auto gift = b.asset("MF-4", "2131", "0", 24, "2024-01-10");
  ASSERT_TRUE(b.dispose(gift, "2024-05-31").ok);
  // Looks for any source type, so an asset of zero cost has no acquisition journal either. The
  // card is still taken out of service.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id = '" + gift + "'"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT active FROM fixed_assets WHERE id = '" + gift + "'"), 0);
}

TEST(AssetBooks, FromTheAcquisitionToTheDisposalNothingStaysOnTheAssetAccounts) {
  Books b;
  b.acquire("2131", "10000.00", "2024-05-10");
  const auto a = b.asset("MF-1", "2131", "10000.00", 60, "2024-05-10");
  for (int m = 5; m <= 12; ++m) b.run_month(2024, m);
  ASSERT_TRUE(b.revalue(a, "9500", "2024-12-31").ok);
  for (int m = 1; m <= 3; ++m) b.run_month(2025, m);
  ASSERT_TRUE(b.revalue(a, "9200", "2025-03-31").ok);
  for (int m = 4; m <= 8; ++m) b.run_month(2025, m);
  // Re-running the months a revaluation closed changes nothing.
  const auto before = b.balance("2813");
  b.run_month(2024, 12);
  b.run_month(2025, 3);
  EXPECT_EQ(b.balance("2813"), before);
  // 9200.00 in bani, the last fair value: each revaluation resets the account to its own figure,
  // whatever the cost was.
  EXPECT_EQ(b.balance("2131"), 920000);
  // July and August were already charged by the loop above, although the asset now leaves in June.
  // Their journals stay until those months are run again.
  ASSERT_TRUE(b.dispose(a, "2025-06-30").ok);
  // The runs after the disposal month drop their charges.
  b.run_month(2025, 7);
  b.run_month(2025, 8);
  EXPECT_EQ(b.balance("213"), 0);
  EXPECT_EQ(b.balance("281"), 0);
  EXPECT_EQ(b.balance("105"), 0);
  // The empty prefix sums every account, so this checks that all the journals balance together,
  // not that each account is empty.
  EXPECT_EQ(b.balance(""), 0);
}

// Random assets of the four methods, revaluations and disposals between ten
// years of monthly runs: the ledger always holds what the register says.
TEST(AssetBooks, ARandomHistoryKeepsTheLedgerEqualToTheRegister) {
  Books b;
  // A fixed seed lets a failure be repeated. Adding, removing or moving a draw changes the whole
  // history that follows.
  std::mt19937 rng(20240517);
  const std::vector<std::string> methods = {"liniara", "degresiva", "accelerata", "super_accelerata"};
  // One account for each depreciation account mapped further down: 2813, 2812, 2814, 2803 and
  // 2811.
  const std::vector<std::string> accounts = {"2131", "212", "214", "2033", "2112"};
  struct Asset {
    std::string id, account;
    int start;  // month index from January 2024
    bool disposed = false;
  };
  std::vector<Asset> list;
  for (int i = 0; i < 6; ++i) {
    Asset x;
    x.account = accounts[rng() % accounts.size()];
    x.start = static_cast<int>(rng() % 12);
    // Lives run from 12 to 600 months, so some assets can be fully depreciated within the ten
    // years and others are far from it. The bani of the cost start at 10 to keep two digits
    // without padding.
    const int life = 12 + static_cast<int>(rng() % 589);
    const std::string cost = std::to_string(1000 + rng() % 90000) + "." + std::to_string(10 + rng() % 90);
    char start[48];
    std::snprintf(start, sizeof start, "%04d-%02d-15", 2024 + x.start / 12, x.start % 12 + 1);
    std::string method = methods[rng() % 3];  // the super-accelerated method needs a 2026 start
    x.id = b.asset("R" + std::to_string(i), x.account, cost, life, start, method);
    b.acquire(x.account, cost, start);
    list.push_back(x);
  }
  // Turns a month index into the last day of that month or its 20th: index 61 is February 2029.
  auto ymd = [](int idx, bool last) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int y = 2024 + idx / 12, m = idx % 12 + 1;
    const int d = last ? days[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0) : 20;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return std::string(buf);
  };
  for (int idx = 0; idx < 120; ++idx) {
    // The month's run falls before or after its events at random, so revaluations and disposals
    // meet months that are already charged as well as months that are not.
    const bool run_first = rng() % 2;
    if (run_first) b.run_month(2024 + idx / 12, idx % 12 + 1);
    for (auto& x : list) {
      // Nothing happens to an asset in its first three months or after its disposal, since a
      // disposed asset refuses both commands.
      if (x.disposed || idx < x.start + 3) continue;
      // One draw per asset and month, so an asset gets at most one event in a month. Revaluation
      // dates therefore keep rising, and no disposal falls before a revaluation; either would be
      // refused.
      const auto roll = rng() % 40;
      if (roll == 0) {
        const std::string fair = std::to_string(500 + rng() % 60000) + ".00";
        auto r = b.revalue(x.id, fair, ymd(idx, rng() % 2));
        ASSERT_TRUE(r.ok) << r.value.dump();
      } else if (roll == 1 && idx > 60) {
        ASSERT_TRUE(b.dispose(x.id, ymd(idx, true)).ok);
        x.disposed = true;
      }
    }
    if (!run_first) b.run_month(2024 + idx / 12, idx % 12 + 1);
  }
  // Every asset account holds the latest fair value (else the cost) of its
  // assets in service, every 28x account their charges since the latest
  // revaluation's month, 105 their remaining reserves.
  std::map<std::string, std::int64_t> want21, want28;
  // Negative like every credit balance in balance(): a reserve of 1000.00 is expected as -100000.
  std::int64_t want105 = 0;
  auto bani = [&](const std::string& sql) { return q_int(b.t, sql); };
  for (const auto& x : list) {
    const std::string amort = x.account.substr(0, 3) == "203" ? "2803"
                              : x.account.substr(0, 3) == "211" ? "2811"
                              : x.account.substr(0, 3) == "212" ? "2812"
                              : x.account.substr(0, 3) == "214" ? "2814"
                                                                : "2813";
    // Adding zero creates the key, so an account whose assets have all been disposed of is still
    // checked and must hold nothing.
    want21[x.account] += 0;
    want28[amort] += 0;
    if (x.disposed) continue;
    const std::string latest = "(SELECT fair_value FROM asset_revaluations WHERE asset_id = '" + x.id +
                               "' ORDER BY revaluation_date DESC LIMIT 1)";
    // Without a revaluation this is an empty string, which sorts before every period, so all
    // charges count. With one, the strict comparison leaves out the revaluation's own month,
    // because its charge was set off with the earlier ones.
    const std::string since = "(SELECT COALESCE(substr(MAX(revaluation_date), 1, 7), '') FROM asset_revaluations "
                              "WHERE asset_id = '" + x.id + "')";
    // Expected from the register alone, without touching the ledger, so the comparison below sets
    // two separately stored records against each other.
    want21[x.account] += bani("SELECT CAST(ROUND(CAST(COALESCE(" + latest + ", acquisition_cost) AS REAL) * 100) AS "
                              "INTEGER) FROM fixed_assets WHERE id = '" + x.id + "'");
    want28[amort] -= bani("SELECT COALESCE(SUM(CAST(ROUND(CAST(amount AS REAL) * 100) AS INTEGER)), 0) FROM "
                          "asset_depreciation WHERE asset_id = '" + x.id + "' AND period > " + since);
    want105 -= bani("SELECT COALESCE(SUM(CAST(ROUND(CAST(reserve_movement AS REAL) * 100) AS INTEGER)), 0) FROM "
                    "asset_revaluations WHERE asset_id = '" + x.id + "'");
  }
  for (const auto& [account, v] : want21) EXPECT_EQ(b.balance(account), v) << account;
  for (const auto& [account, v] : want28) EXPECT_EQ(b.balance(account), v) << account;
  EXPECT_EQ(b.balance("105"), want105);
  EXPECT_EQ(b.balance(""), 0);
  // A chart that is kept gains the 28x accounts of the program's own that the runs post to.
  for (const std::string account : {"2803", "2811"}) {
    // The accounts are drawn at random, so 2803 or 2811 may not have been needed by any asset.
    if (!want28.count(account)) continue;
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM chart_of_accounts WHERE company_id = '" + b.co + "' AND account_code = '" +
                             account + "'"),
              1)
        << account;
  }

  // Re-running an open month changes nothing.
  const auto rows = q_text(b.t, "SELECT group_concat(asset_id || period || amount) FROM (SELECT * FROM "
                                "asset_depreciation ORDER BY asset_id, period)");
  // Compares accounts and amounts but no ids, so a run may replace its entries with equal ones.
  // The order by source and record number keeps the text comparable.
  const auto books = q_text(b.t, "SELECT group_concat(account_code || debit || credit) FROM (SELECT e.* FROM gl_entry e "
                                 "JOIN gl_journal j ON e.journal_pk = j.id ORDER BY j.source_id, e.record_id)");
  // January 2024, February 2027, July 2031 and December 2033: both ends of the history and two
  // months inside it.
  for (int idx : {0, 37, 90, 119}) b.run_month(2024 + idx / 12, idx % 12 + 1);
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(asset_id || period || amount) FROM (SELECT * FROM asset_depreciation "
                        "ORDER BY asset_id, period)"),
            rows);
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(account_code || debit || credit) FROM (SELECT e.* FROM gl_entry e JOIN "
                        "gl_journal j ON e.journal_pk = j.id ORDER BY j.source_id, e.record_id)"),
            books);
}

TEST(AssetConcurrency, ParallelRunsAndRevaluationsBookOnce) {
  Books b;
  const auto a = b.asset("MF-1", "2131", "10000.00", 60, "2024-05-10");
  // A second asset makes the counts below tell more: one journal for the month but two
  // depreciation rows, one for each asset.
  const auto c = b.asset("MF-2", "2121", "6000.00", 60, "2024-05-10");
  std::vector<cmd::Reply> replies(2);
  {
    std::thread t1([&] { replies[0] = b.run("2024-06-01", "2024-06-30"); });
    std::thread t2([&] { replies[1] = b.run("2024-06-01", "2024-06-30"); });
    t1.join();
    t2.join();
  }
  // Both runs succeed. The later one finds the month already charged and must neither fail nor
  // double it, which would show as four rows.
  EXPECT_TRUE(replies[0].ok) << replies[0].value.dump();
  EXPECT_TRUE(replies[1].ok) << replies[1].value.dump();
  EXPECT_EQ(b.journals("DEPREC"), 1);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM asset_depreciation WHERE period = '2024-06'"), 2);
  {
    // The two amounts differ on purpose: with equal ones the later request would count as a repeat
    // and succeed as well.
    std::thread t1([&] { replies[0] = b.revalue(a, "9000", "2024-06-30"); });
    std::thread t2([&] { replies[1] = b.revalue(a, "9100", "2024-06-30"); });
    t1.join();
    t2.join();
  }
  // Exactly one of the two is accepted, and which one is left open; the refused reply is picked
  // out by its flag.
  EXPECT_NE(replies[0].ok, replies[1].ok) << replies[0].value.dump() << replies[1].value.dump();
  const auto& refused = replies[0].ok ? replies[1] : replies[0];
  EXPECT_EQ(refused.value.dump(), validation("Mijlocul fix are deja o reevaluare la 30.06.2024 — nu se poate "
                                             "înregistra a doua la aceeași dată."));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM asset_revaluations"), 1);
  EXPECT_EQ(b.journals("ASSET_REVAL"), 1);
  (void)c;
}

}  // namespace
}  // namespace tavorin
