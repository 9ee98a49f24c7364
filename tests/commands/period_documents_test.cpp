// Capital-good adjustments, provisions and accruals along the dispatcher:
// the pure rules by tables (the adjustment from the double's exact value, the
// monthly shares), the pair-line notes, random sequences that keep the books
// whole, and racing writers that leave one note.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "accruals/accruals.h"
#include "capital_goods/capital_good_reads.h"
#include "capital_goods/capital_goods.h"
#include "db/pool.h"
#include "ledger/posting.h"
#include "ledger/source_journals.h"
#include "support/app_fixture.h"
#include "support/decimal.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using support::Decimal;

namespace period_documents_test {

// The parse result is dereferenced unchecked, so pass only text known to parse, such as the
// literals in the tables below.
Decimal dec(const char* s) { return *Decimal::parse(s); }

// One running app with the admin signed in and one company, built anew by each test that needs
// stored data. The app member comes before the company id because the constructor signs in and
// creates the company through it.
struct Books {
  TestApp t;
  std::string co;
  Books() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
  }
  // Runs a command that has to succeed and hands back its value. The check is an EXPECT, so a
  // refused command is reported with its arguments and the test goes on with whatever value came
  // back.
  Json ok(const std::string& name, const Json& args) {
    auto r = t.call(name, args);
    EXPECT_TRUE(r.ok) << name << " " << args.dump() << " -> " << r.value.dump();
    return r.value;
  }
  // Creates a provision and returns its id. The three recognition conditions are always sent as
  // true, so a test varies just the amount, the period and the account.
  std::string provision(const std::string& amount, const std::string& period, const std::string& account = "1511") {
    return ok("create_provision", {{"input",
                                    {{"companyId", co},
                                     {"account15x", account},
                                     {"description", "Litigiu"},
                                     {"amount", amount},
                                     {"createdPeriod", period},
                                     {"obligationPresent", true},
                                     {"outflowProbable", true},
                                     {"estimateReliable", true}}}})["id"];
  }
  // Creates an accrual and returns its id. The counter account follows the kind: 613 for "prepaid"
  // and 706 for anything else, which here means "deferred".
  std::string accrual(const std::string& kind, const std::string& amount, const std::string& start, int months) {
    return ok("create_accrual", {{"input",
                                  {{"companyId", co},
                                   {"kind", kind},
                                   {"description", "Abonament"},
                                   {"counterAcct", kind == "prepaid" ? "613" : "706"},
                                   {"totalAmount", amount},
                                   {"startPeriod", start},
                                   {"months", months}}}})["id"];
  }
  // Creates a capital good and returns its id. The deducted VAT and the initial percentage are
  // what the adjustments are worked out from, so the base value can stay "0".
  std::string good(const std::string& vat, const std::string& kind = "movable", double pct = 100) {
    return ok("create_capital_good", {{"input",
                                       {{"companyId", co},
                                        {"description", "Utilaj"},
                                        {"kind", kind},
                                        {"acquisitionDate", "2024-03-01"},
                                        {"baseValue", "0"},
                                        {"vatDeducted", vat},
                                        {"initialDeductionPct", pct}}}})["id"];
  }
  // Σ(debit − credit) of an account over the company's notes, exact, as text.
  std::string net(const std::string& account_like, const std::string& source_type = "") {
    // Amounts are stored as text with two decimals, so dropping the dot gives whole bani ("10.50"
    // becomes 1050) and the sum stays in integers until the last division. An amount stored with
    // another number of decimals would be misread. The account is a LIKE pattern: "471" matches
    // that code alone, "151%" everything that begins with 151. A credit balance comes out
    // negative, and no rows give "0.00".
    return q_text(t, "SELECT printf('%.2f', COALESCE(SUM(CAST(replace(e.debit, '.', '') AS INTEGER) - "
                     "CAST(replace(e.credit, '.', '') AS INTEGER)), 0) / 100.0) FROM "
                     "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + co +
                     "' AND e.account_code LIKE '" + account_like + "'" +
                     (source_type.empty() ? "" : " AND j.source_type = '" + source_type + "'"));
  }
  // Notes whose entries do not balance to the ban.
  std::int64_t unbalanced() {
    // Counts over every company, again in whole bani. The inner join leaves out a journal without
    // entries, so such a journal is not counted here.
    return q_int(t, "SELECT COUNT(*) FROM (SELECT j.id FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id "
                    "GROUP BY j.id HAVING SUM(CAST(replace(e.debit, '.', '') AS INTEGER)) <> "
                    "SUM(CAST(replace(e.credit, '.', '') AS INTEGER)))");
  }
};

}  // namespace period_documents_test

using period_documents_test::Books;
using period_documents_test::dec;

// ---- the pure rules ------------------------------------------------------------

TEST(CapitalGoodRules, TheAdjustmentTakesThePercentageDifferenceAtItsDoublesExactValue) {
  // The amount is VAT ÷ years × (now − initial) ÷ 100. For 210000 over 5 years, from 100 to 50
  // percent, that is 42000 × −0.5 = −21000. Zero years give 0 instead of a division by zero.
  struct Case {
    const char* vat;
    std::int64_t years;
    double initial, now;
    const char* amount;
  } cases[] = {
      {"210000", 5, 100, 50, "-21000"},
      {"210000", 20, 100, 50, "-5250"},
      {"210000", 5, 80, 100, "8400"},
      {"210000.00", 5, 100, 50, "-21000.00"},
      {"210000", 5, 100, 100, "0"},
      {"210000", 0, 100, 50, "0"},
      {"52.50", 5, 100, 0, "-10.50"},
      // 33.3 − 100 is −66.70000000000000284… as a double: every digit enters.
      {"1000", 5, 100, 33.3, "-133.40"},
      // A half ban decided by the double's tail: 0.3 is 0.29999999999999998…
      // and 0.1 + 0.2 is 0.30000000000000004…, so 5 × D ÷ 100 falls either
      // side of 0.015.
      {"25", 5, 0, 0.3, "0.01"},
      {"25", 5, 0, 0.1 + 0.2, "0.02"},
      {"0.01", 5, 100, 0, "0"},
  };
  // Comparing the text pins the scale as well as the value: "210000.00" has to give "-21000.00",
  // while "210000" gives "-21000".
  for (const auto& c : cases)
    EXPECT_EQ(capital_goods::adjustment_amount(dec(c.vat), c.years, c.initial, c.now).to_string(), c.amount)
        << c.vat << " " << c.years << " " << c.initial << " → " << c.now;
  // The exact binary value, not its shortest text.
  EXPECT_EQ(capital_goods::exact_decimal(0.1).to_string(), "0.1000000000000000055511151231");
  // The subtraction is done in double before the conversion, so its binary error is part of the
  // expected value. This text and the one for 0.1 both stop at 28 significant digits.
  EXPECT_EQ(capital_goods::exact_decimal(33.3 - 100).to_string(), "-66.70000000000000284217094304");
  EXPECT_EQ(capital_goods::exact_decimal(50).to_string(), "50");
}

// The slice is the total divided by the months, rounded to the ban with halves going up: 0.35 over
// 10 months is 0.035, so 0.04. Eight months take 0.32, the ninth gets only the 0.03 left and the
// tenth gets 0. When the slice rounds down the last month makes up the difference: 100.00 over 3
// gives 33.33, 33.33 and 33.34.
TEST(AccrualRules, EachMonthsShareIsCappedAtWhatIsLeftAndTheLastTakesTheRemainder) {
  struct Case {
    const char* total;
    std::int64_t months;
    // Holds one entry per month, since the loop below indexes it with every k under months.
    std::vector<const char*> shares;
  } cases[] = {
      {"1200.00", 12, {"100.00", "100.00", "100.00", "100.00", "100.00", "100.00", "100.00", "100.00", "100.00",
                       "100.00", "100.00", "100.00"}},
      {"100.00", 3, {"33.33", "33.33", "33.34"}},
      {"0.05", 2, {"0.03", "0.02"}},
      {"0.35", 10, {"0.04", "0.04", "0.04", "0.04", "0.04", "0.04", "0.04", "0.04", "0.03", "0"}},
      {"0.10", 6, {"0.02", "0.02", "0.02", "0.02", "0.02", "0"}},
      {"7.00", 1, {"7.00"}},
  };
  for (const auto& c : cases) {
    Decimal sum;
    for (std::int64_t k = 0; k < c.months; ++k) {
      const Decimal share = accruals::monthly_share(dec(c.total), c.months, k);
      // Both sides are normalized so that the scale does not matter here, unlike in the adjustment
      // table.
      EXPECT_EQ(share.normalized(), dec(c.shares[static_cast<std::size_t>(k)]).normalized())
          << c.total << "/" << c.months << " month " << k;
      EXPECT_FALSE(share.is_negative());
      sum += share;
    }
    EXPECT_EQ(sum, dec(c.total)) << c.total << "/" << c.months;
    // Months count from 0, so k equal to months is the first one past the end and −1 the one
    // before the start. Neither has a share.
    EXPECT_TRUE(accruals::monthly_share(dec(c.total), c.months, c.months).is_zero());
    EXPECT_TRUE(accruals::monthly_share(dec(c.total), c.months, -1).is_zero());
  }
}

// ---- the pair-line notes ---------------------------------------------------------

TEST(SourceJournals, PairsSkipZeroLinesAndANoteThatSumsToNothingIsOnlyRemoved) {
  Books b;
  // Each call replaces the note of the same source, ACCRUAL 2026-03, in a transaction of its own,
  // so the calls below act on what the previous one left.
  auto run = [&](std::vector<ledger::JournalPairLine> lines, const std::string& date = "2026-03-31") {
    return db::with_transaction(b.t.pool(), [&](db::Connection& c) {
      return ledger::replace_source_journal(c, b.co, "DIVERSE", "ACCRUAL", "2026-03", date, "Test", lines);
    });
  };
  // Four pairs go in and two come out, as both the zero and the 0.004 that is nothing in bani are
  // skipped without leaving a gap in the record numbers. The total is cut after summing the
  // unrounded amounts: 10.005 + 0.004 + 5.
  auto r = run({{"613", "471", dec("10.005")}, {"628", "471", dec("0")}, {"613", "471", dec("0.004")},
                {"706", "472", dec("5")}});
  EXPECT_TRUE(r.posted);
  EXPECT_EQ(r.total, "15.00");  // 15.009 cut
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(record_id || ':' || account_code || ':' || debit || '/' || credit, ' ') "
                        "FROM (SELECT * FROM gl_entry ORDER BY record_id)"),
            "1:613:10.00/0.00 2:471:0.00/10.00 3:706:5.00/0.00 4:472:0.00/5.00");
  EXPECT_EQ(q_text(b.t, "SELECT transaction_id || ' ' || journal_type FROM gl_journal"), "ACCRUAL-2026-03 ACCRUAL");

  // The pairs cancel out, so the note of the first call is removed and no new one takes its place.
  r = run({{"613", "471", dec("100")}, {"613", "471", dec("-100")}});
  EXPECT_FALSE(r.posted);
  EXPECT_EQ(r.total, "0.00");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), 0);

  // A note has to exist before the lock, so that the refused empty replacement has something to
  // destroy. Its two entries must still be there afterwards.
  run({{"613", "471", dec("1")}});
  ledger::insert_period_lock(b.t.pool(), b.co, "2026-03", "manual", std::nullopt, std::nullopt);
  EXPECT_THROW(run({}), AppError);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry"), 2);
}

// ---- the books stay whole ----------------------------------------------------------

TEST(PeriodDocuments, RandomSequencesKeepEveryNoteBalancedAndTheAccountsEqualToTheRegisters) {
  Books b;
  std::mt19937 rng(20261216);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // The month is a single digit from 1 to 9, which is why the "-0" prefix fits. With 2025 as the
  // base the result lies between 2025-01 and 2026-09.
  auto month = [&](int y0) { return std::to_string(y0 + pick(2)) + "-0" + std::to_string(1 + pick(9)); };
  const char* amounts[] = {"0.35", "100", "1200.00", "0.05", "99.99", "3.33", "1000.01"};
  std::vector<std::string> provisions, accrual_ids, goods;
  for (int i = 0; i < 3; ++i) goods.push_back(b.good(i == 0 ? "210000" : "1234.57", i == 2 ? "immovable" : "movable"));
  for (int step = 0; step < 80; ++step) {
    switch (pick(7)) {
      case 0: provisions.push_back(b.provision(amounts[pick(7)], month(2025))); break;
      case 1:
        // Goes through call and not ok, because a refusal is a normal outcome: a reversed
        // provision stays in the list and may be picked again.
        if (!provisions.empty())
          b.t.call("reverse_provision",
                   {{"id", provisions[pick(static_cast<int>(provisions.size()))]}, {"companyId", b.co},
                    {"period", month(2026)}});
        break;
      case 2:
        if (!provisions.empty()) {
          const int k = pick(static_cast<int>(provisions.size()));
          b.ok("delete_provision", {{"id", provisions[k]}, {"companyId", b.co}});
          // The id leaves the list together with the row, so later steps never name a deleted
          // provision.
          provisions.erase(provisions.begin() + k);
        }
        break;
      case 3:
        // The latest start is 2026-09 and the longest run 12 months, so the last possible share
        // falls in 2027-08, within reach of the closing runs up to 2027-12.
        accrual_ids.push_back(b.accrual(pick(2) ? "prepaid" : "deferred", amounts[pick(7)], month(2025), 1 + pick(12)));
        break;
      // Months are run out of order and more than once, so a note can be outdated by an accrual
      // added or deleted after it.
      case 4: b.ok("run_accruals", {{"companyId", b.co}, {"period", month(2025)}}); break;
      case 5:
        if (!accrual_ids.empty()) {
          const int k = pick(static_cast<int>(accrual_ids.size()));
          b.ok("delete_accrual", {{"id", accrual_ids[k]}, {"companyId", b.co}});
          accrual_ids.erase(accrual_ids.begin() + k);
        }
        break;
      default:
        // The goods start at 100 percent and the new percentage is at most 80.3, so these
        // adjustments all reduce the deduction. The optional 0.3 brings in percentages that a
        // double cannot hold exactly.
        b.ok("record_capital_good_adjustment",
             {{"input",
               {{"companyId", b.co},
                {"capitalGoodId", goods[pick(3)]},
                {"year", 1 + pick(5)},
                {"newDeductionPct", pick(5) * 20.0 + (pick(2) ? 0.3 : 0)},
                {"period", month(2025)}}}});
    }
  }
  // Run every month once more so each recognition note holds what is due now.
  for (int y = 2025; y <= 2027; ++y)
    for (int m = 1; m <= 12; ++m)
      b.ok("run_accruals", {{"companyId", b.co}, {"period", std::to_string(y) + (m < 10 ? "-0" : "-") + std::to_string(m)}});

  EXPECT_EQ(b.unbalanced(), 0);
  // 151x holds the active provisions.
  EXPECT_EQ(b.net("151%"), q_text(b.t, "SELECT printf('%.2f', -COALESCE(SUM(CAST(replace(amount, '.', '') AS INTEGER)), "
                                       "0) / 100.0) FROM provisions WHERE status = 'active'"));
  // Once every month has been run, 471 and 472 are back to zero exactly.
  EXPECT_EQ(b.net("471"), "0.00");
  EXPECT_EQ(b.net("472"), "0.00");
  // The VAT return's sum is the adjustment notes' movement of 4426.
  const Decimal exact = *Decimal::parse(b.net("4426", "CAPGOOD_ADJ"));
  db::with_transaction(b.t.pool(), [&](db::Connection& c) {
    // The bounds take in every period. The command's sum is in whole units, so the ledger's
    // movement is rounded once, after summing; rounding note by note could give another figure.
    EXPECT_EQ(capital_goods::sum_capital_good_adjustments(c, b.co, "0000-00", "9999-99"),
              exact.round_dp(0).to_int64().value_or(-1));
  });
  // The inequality catches both directions: a row marked posted without a note, and a note whose
  // row is not marked.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM capital_good_adjustments a WHERE (a.posted = 1) <> EXISTS (SELECT 1 FROM "
                       "gl_journal j WHERE j.source_type = 'CAPGOOD_ADJ' AND j.source_id = a.id)"),
            0);
}

// The balance of 471 never runs past zero, month after month, however the
// slices round.
TEST(PeriodDocuments, PrepaidBalancesNeverRunPastZeroWhileTheMonthsAreRun) {
  Books b;
  b.accrual("prepaid", "0.35", "2025-01", 10);
  b.accrual("prepaid", "100.00", "2025-01", 3);
  b.accrual("deferred", "0.05", "2025-02", 2);
  // The longest accrual ends in 2025-10, so the eleventh run checks that nothing more is taken.
  // Uncapped slices of 0.04 would take 0.40 out of 0.35 and push 471 below zero.
  for (int m = 1; m <= 11; ++m) {
    b.ok("run_accruals", {{"companyId", b.co}, {"period", std::string(m < 10 ? "2025-0" : "2025-") + std::to_string(m)}});
    // Prepaid amounts stand on the debit side of 471 and deferred ones on the credit side of 472,
    // hence the opposite signs. The double serves only for the comparison with zero.
    EXPECT_GE(std::stod(b.net("471")), 0.0) << m;
    EXPECT_LE(std::stod(b.net("472")), 0.0) << m;
  }
  EXPECT_EQ(b.net("471"), "0.00");
  EXPECT_EQ(b.net("472"), "0.00");
}

// ---- racing writers ----------------------------------------------------------------

TEST(PeriodDocuments, ParallelReversalsAndRunsLeaveOneNote) {
  Books b;
  const std::string p = b.provision("500", "2025-03");
  b.accrual("prepaid", "1200", "2025-01", 12);
  // Atomic because twenty threads may count their success at the same time.
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([&] {
      if (b.t.call("reverse_provision", {{"id", p}, {"companyId", b.co}, {"period", "2025-06"}}).ok) ++ok;
    });
  // The results of these runs are ignored; what matters is the single note left for the month.
  for (int i = 0; i < 10; ++i)
    threads.emplace_back([&] { b.t.call("run_accruals", {{"companyId", b.co}, {"period", "2025-02"}}); });
  // The threads hold references to the locals of this test, and the checks below need the final
  // state, so every thread is joined first.
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok.load(), 1);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'PROVISION_REVERSE'"), 1);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'ACCRUAL' AND source_id = '2025-02'"), 1);
  EXPECT_EQ(b.unbalanced(), 0);
}

// An adjustment racing the lock of its month: either both the row and its
// note are there, or neither moved.
TEST(PeriodDocuments, AnAdjustmentRacingTheLockOfItsMonthKeepsRowAndNoteTogether) {
  // Who wins the race is up to the scheduler, so it is run three times, each on a new app where
  // the month is still open.
  for (int round = 0; round < 3; ++round) {
    Books b;
    const std::string g = b.good("210000");
    std::thread adj([&] {
      b.t.call("record_capital_good_adjustment",
               {{"input",
                 {{"companyId", b.co}, {"capitalGoodId", g}, {"year", 2}, {"newDeductionPct", 50}, {"period", "2025-06"}}}});
    });
    std::thread lock([&] { b.t.call("lock_period", {{"companyId", b.co}, {"period", "2025-06"}, {"note", nullptr}}); });
    adj.join();
    lock.join();
    // Going from 100 to 50 percent on 210000 of VAT is never a zero adjustment, so a stored row
    // calls for a note. The counts are both 1 if the adjustment got in before the lock and both 0
    // if it was refused.
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM capital_good_adjustments"),
              q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'CAPGOOD_ADJ'"));
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM capital_good_adjustments WHERE posted = 0"), 0);
  }
}
