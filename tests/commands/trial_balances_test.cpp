// The trial balances of several ranges read at once from the stored monthly
// sums, as the overview reads its cash trend and its VAT rows: each range's
// rows are the trial balance's own and what the ledger's lines give, for whole
// months, a month without movement between months with movement, ranges that
// start or end inside a month, the VAT closings left out, and stored sums
// damaged, then put right by the repair.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "ledger/reports.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"

using namespace tavorin;
using support::Decimal;

namespace {

Decimal dec(const Json& v) { return Decimal::parse_or_zero(v.get<std::string>()); }
std::string two(const Decimal& d) { return d.round_dp(2).to_fixed(2); }

struct Entry {
  std::string date;
  Decimal debit, credit;
};

// Five months of books: January and March with sales, purchases and their
// payments, the ledger generated and March's VAT closed; February and April
// without a line; May with one note.
struct TrendBooks {
  books::Books b;
  TrendBooks() {
    b.ok("seed_standard_accounts", {{"companyId", b.co}});
    const std::string sale = b.invoice().line("Servicii", "1000.00").date("2026-01-08").due("2026-01-31").make();
    b.payment(sale, "400.00").cash().date("2026-01-26").make();
    b.received().number("F-1").line("Materiale", "300.00").date("2026-01-12").make();
    b.generate_ledger("2026-01-01", "2026-01-31");

    const std::string sale2 = b.invoice().line("Consultanță", "2500.00").date("2026-03-03").make();
    b.payment(sale2, "1000.00").bank().date("2026-03-22").make();
    const std::string bought = b.received().number("F-2").line("Marfă", "800.00", "11").date("2026-03-10").make();
    b.supplier_payment(bought, "500.00").bank().date("2026-03-18").make();
    b.generate_ledger("2026-03-01", "2026-03-31");
    b.ok("close_vat_period", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});

    b.ok("create_manual_journal",
         {{"companyId", b.co}, {"date", "2026-05-20"}, {"description", "Comision bancar"},
          {"lines", Json::array({{{"accountCode", "627"}, {"debit", "150.00"}, {"credit", "0"}},
                                 {{"accountCode", "5121"}, {"debit", "0"}, {"credit", "150.00"}}})}});
  }

  std::vector<ledger::TrialBalance> read(const std::vector<ledger::TurnoverRange>& ranges) {
    auto c = b.t.pool().acquire();
    db::Transaction snapshot(*c, db::Transaction::Mode::Deferred);
    return ledger::trial_balances_rows(*c, b.co, ranges);
  }

  Json trial_balance(const ledger::TurnoverRange& r) {
    Json args{{"companyId", b.co}, {"periodFrom", r.first}, {"periodTo", r.last}};
    if (!r.excluded.empty()) args["excludeSourceTypes"] = r.excluded;
    return b.ok("trial_balance", args);
  }

  // Every line of the books, by account, as the general ledger of all days lists them.
  std::map<std::string, std::vector<Entry>> lines() {
    std::map<std::string, std::vector<Entry>> out;
    for (const auto& a : b.ok("general_ledger", {{"companyId", b.co}, {"periodFrom", "2000-01-01"}, {"periodTo", "2099-12-31"}}))
      for (const auto& e : a["entries"]) out[a["accountCode"]].push_back({e["date"], dec(e["debit"]), dec(e["credit"])});
    return out;
  }
};

// Per account "opening net, period debit, period credit" of a range, from the lines.
std::map<std::string, std::string> from_lines(const std::map<std::string, std::vector<Entry>>& lines,
                                              const std::string& first, const std::string& last) {
  std::map<std::string, std::string> out;
  for (const auto& [code, entries] : lines) {
    Decimal opening, debit, credit;
    for (const auto& e : entries) {
      if (e.date > last) continue;
      if (e.date < first) {
        opening += e.debit - e.credit;
      } else {
        debit += e.debit;
        credit += e.credit;
      }
    }
    if (!opening.is_zero() || !debit.is_zero() || !credit.is_zero())
      out[code] = two(opening) + " " + two(debit) + " " + two(credit);
  }
  return out;
}

std::map<std::string, std::string> figures(const ledger::TrialBalance& tb) {
  std::map<std::string, std::string> out;
  for (const auto& r : tb.rows)
    out[r.account_code] = two(r.opening_debit - r.opening_credit) + " " + two(r.period_debit) + " " + two(r.period_credit);
  return out;
}

// Whole months, the two months without a line, ranges cut at either end or
// both, one within a month, one that starts in an empty month.
const std::vector<ledger::TurnoverRange> kRanges = {
    {"2026-01-01", "2026-01-31"}, {"2026-02-01", "2026-02-28"}, {"2026-03-01", "2026-03-31"},
    {"2026-04-01", "2026-04-30"}, {"2026-05-01", "2026-05-31"}, {"2026-01-15", "2026-03-20"},
    {"2026-03-05", "2026-03-25"}, {"2026-03-11", "2026-04-30"}, {"2026-01-01", "2026-03-09"},
    {"2026-02-10", "2026-05-31"},
};

void expect_ranges_right(TrendBooks& t, const std::vector<ledger::TurnoverRange>& ranges) {
  const auto lines = t.lines();
  const auto got = t.read(ranges);
  ASSERT_EQ(got.size(), ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    SCOPED_TRACE(ranges[i].first + " … " + ranges[i].last);
    EXPECT_EQ(got[i].to_json(), t.trial_balance(ranges[i]));
    if (ranges[i].excluded.empty()) EXPECT_EQ(figures(got[i]), from_lines(lines, ranges[i].first, ranges[i].last));
    EXPECT_TRUE(got[i].balanced);
  }
}

TEST(TrialBalances, EachRangeIsTheTrialBalanceAndWhatTheLinesGive) {
  TrendBooks t;
  auto ranges = kRanges;
  ranges.push_back({"2026-03-01", "2026-03-31", {"VAT_CLOSE"}});
  expect_ranges_right(t, ranges);

  const auto got = t.read(ranges);
  // A month without a line between months with lines: January's closing as
  // its opening, no movement; April likewise after March.
  for (std::size_t month : {1u, 3u}) {
    SCOPED_TRACE(kRanges[month].first);
    EXPECT_FALSE(got[month].rows.empty());
    EXPECT_EQ(got[month].total_period_debit.to_fixed(2), "0.00");
    EXPECT_EQ(got[month].total_period_credit.to_fixed(2), "0.00");
    for (const auto& r : got[month].rows) {
      EXPECT_EQ(two(r.opening_debit), two(r.closing_debit)) << r.account_code;
      EXPECT_EQ(two(r.opening_credit), two(r.closing_credit)) << r.account_code;
    }
  }
  // Each month's closing is the next month's opening.
  for (std::size_t m = 0; m + 1 < 5; ++m) {
    std::map<std::string, std::string> closing, opening;
    for (const auto& r : got[m].rows) closing[r.account_code] = two(r.closing_debit - r.closing_credit);
    for (const auto& r : got[m + 1].rows) opening[r.account_code] = two(r.opening_debit - r.opening_credit);
    for (const auto& [code, net] : closing)
      if (net != "0.00") EXPECT_EQ(opening[code], net) << kRanges[m + 1].first << " " << code;
  }
  // The cut ranges hold what only the lines of their cut months give: from
  // January 15th the sale of the 8th is opening and its cash of the 26th movement.
  const auto cut = figures(got[5]);
  EXPECT_EQ(cut.at("5311").substr(0, 4), "0.00");
  EXPECT_NE(figures(got[0]).at("4111"), cut.at("4111"));
  // Without March's VAT closing its VAT accounts keep the month's VAT; with it they are settled.
  std::map<std::string, std::string> vat, closed;
  for (const auto& r : got.back().rows)
    if (r.account_code == "4426" || r.account_code == "4427") vat[r.account_code] = two(r.closing_debit - r.closing_credit);
  for (const auto& r : got[2].rows)
    if (r.account_code == "4426" || r.account_code == "4427") closed[r.account_code] = two(r.closing_debit - r.closing_credit);
  ASSERT_EQ(vat.size(), 2u);
  EXPECT_NE(vat, closed);
  EXPECT_NE(vat["4427"], "0.00");
}

// A stored sum that counts an amount only the lines give exactly (irregular)
// sends every range back to the lines; a sum that is wrong, or a month's sums gone,
// is read as it stands until the repair rebuilds it from the lines. After the
// repair every range is right again and the check finds nothing.
TEST(TrialBalances, DamagedStoredSumsAndTheRepair) {
  TrendBooks t;
  struct Damage {
    const char* what;
    std::string sql;
    bool right_before_repair;
  };
  const std::string co = "company_id = '" + t.b.co + "'";
  const Damage damages[] = {
      // As the triggers count an amount text that is not plain: nothing in bani, one more irregular.
      {"a January sum with an amount it could not count", "UPDATE gl_balance SET irregular = 1, debit_cents = 0 WHERE " + co + " AND period = '2026-01' AND account_code = '4111'", true},
      {"a March sum with an amount it could not count", "UPDATE gl_balance SET irregular = 1, debit_cents = 0 WHERE " + co + " AND period = '2026-03' AND account_code = '5121'", true},
      {"a January sum one leu too high", "UPDATE gl_balance SET debit_cents = debit_cents + 100 WHERE " + co + " AND period = '2026-01' AND account_code = '4111'", false},
      {"March's sums gone", "DELETE FROM gl_balance WHERE " + co + " AND period = '2026-03'", false},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    fixture::exec(t.b.t, d.sql);
    EXPECT_FALSE(t.b.ok("check_gl_balances", {{"companyId", t.b.co}})["balanced"].get<bool>());
    const auto lines = t.lines();
    const auto before = t.read(kRanges);
    bool all_right = true;
    for (std::size_t i = 0; i < kRanges.size(); ++i) {
      const auto want = from_lines(lines, kRanges[i].first, kRanges[i].last);
      if (d.right_before_repair) EXPECT_EQ(figures(before[i]), want) << kRanges[i].first << " … " << kRanges[i].last;
      all_right = all_right && figures(before[i]) == want;
    }
    // A damage the reader trusts shows in some range: the rows do come from the stored sums.
    if (!d.right_before_repair) EXPECT_FALSE(all_right);

    EXPECT_GT(t.b.ok("repair_gl_balances", {{"companyId", t.b.co}})["rows"].get<int>(), 0);
    EXPECT_TRUE(t.b.ok("check_gl_balances", {{"companyId", t.b.co}})["balanced"].get<bool>());
    EXPECT_EQ(fixture::q_int(t.b.t, "SELECT COUNT(*) FROM gl_balance WHERE " + co + " AND irregular != 0"), 0);
    expect_ranges_right(t, kRanges);
  }
}

}  // namespace
