// The rows of the annual financial statements from trial-balance rows: the
// account test of receivables and debts, the abridged and the full balance
// sheet, the full profit and loss, the balance summary, whole-lei rounding
// and the attribute text. What the bridge cases cannot set up (amounts that
// do not fit, single-character codes, the identities over a rich chart).
#include <gtest/gtest.h>

#include <limits>

#include "financial_statements/bilant_rows.h"
#include "ledger/posting.h"

using namespace tavorin;
using bilant::BilantRowMap;
using ledger::TrialBalanceRow;
using support::Decimal;

namespace {

Decimal d(const char* s) { return Decimal::parse_or_zero(s); }

// One account: the opening and closing pairs, the movement of the period.
TrialBalanceRow acc(std::string code, const char* od, const char* oc, const char* cd, const char* cc,
                    const char* pd = "0", const char* pc = "0") {
  TrialBalanceRow r;
  r.account_code = std::move(code);
  // Read from the row, because code has already been moved from.
  r.account_name = r.account_code;
  r.opening_debit = d(od);
  r.opening_credit = d(oc);
  r.period_debit = d(pd);
  r.period_credit = d(pc);
  r.closing_debit = d(cd);
  r.closing_credit = d(cc);
  return r;
}
// Only the turnover of the period.
TrialBalanceRow turnover(std::string code, const char* pd, const char* pc) {
  // The balances stay zero: the profit and loss rows are built from the period pair, while the
  // balance sheet reads the opening and closing pairs.
  return acc(std::move(code), "0", "0", "0", "0", pd, pc);
}

// A missing key is reported and then read as 0, so the remaining entries of a table are still
// checked. An entry expected to be 0 therefore fails as well when its row is missing.
std::int64_t at(const BilantRowMap& m, const std::string& k) {
  auto it = m.find(k);
  EXPECT_NE(it, m.end()) << k << " missing";
  return it == m.end() ? 0 : it->second;
}

}  // namespace

TEST(BilantRows, ReceivableOrDebtAccounts) {
  // 471 and 472 are left out as exact codes, so 4711 and 4721 count, while 475, 476 and 4093 take
  // their longer codes out with them. In class 5 the codes starting with 518 or 519 count.
  for (const char* code : {"4111", "401", "409", "4", "47", "40", "4711", "4721", "478", "518", "5181", "519", "5191"})
    EXPECT_TRUE(bilant::is_receivable_or_debt_account(code)) << code;
  // The code is compared as it stands, without trimming, so " 411" belongs to no group.
  for (const char* code : {"471", "472", "475", "4751", "476", "4761", "4093", "40931", "4094", "", "51", "512",
                           "5121", "121", "6", "5", " 411"})
    EXPECT_FALSE(bilant::is_receivable_or_debt_account(code)) << "'" << code << "'";
}

TEST(BilantRows, WholeLeiHalvesAwayFromZeroAndZeroWhenItDoesNotFit) {
  // The range is tested after rounding: 9223372036854775807 is kept, but with .5 added it rounds
  // to one more than 64 bits hold and gives 0. An amount that does not fit becomes 0, not the
  // nearest limit.
  const struct {
    const char* in;
    std::int64_t out;
  } cases[] = {{"2.50", 3}, {"-2.50", -3}, {"2.49", 2}, {"0.004", 0}, {"-0", 0}, {"9223372036854775807", INT64_MAX},
               {"9223372036854775808", 0}, {"-9223372036854775809", 0}, {"9223372036854775807.5", 0}};
  for (const auto& c : cases) EXPECT_EQ(bilant::whole_lei(d(c.in)), c.out) << c.in;
}

TEST(BilantRows, AttributesAreSortedByKeyBytesWithSignedValues) {
  EXPECT_EQ(bilant::bilant_row_attributes({}), "");
  EXPECT_EQ(bilant::bilant_row_attributes({{"F10_0011", 0}}), "F10_0011=\"0\"");
  // The pairs go in out of order; the text has them by key, with one space between them.
  EXPECT_EQ(bilant::bilant_row_attributes({{"F20_0012", 1500}, {"F20_0011", -3}, {"F10_0021", -125}}),
            "F10_0021=\"-125\" F20_0011=\"-3\" F20_0012=\"1500\"");
}

TEST(BilantRows, ShortBalanceSheetHasItsThirtyEightKeysAndNoOther) {
  const auto empty = bilant::bilant_f10_rows_short({});
  // The abridged sheet holds each of its 19 rows in both columns even without accounts.
  EXPECT_EQ(empty.size(), 38u);
  for (auto& [k, v] : empty) EXPECT_EQ(v, 0) << k;
  const std::vector<std::string> rows = {"001", "002", "003", "004", "005", "006", "007", "008", "009", "010",
                                         "013", "016", "017", "018", "026", "032", "038", "042", "049"};
  // The size is already known to be 38, so finding these 38 names also proves that there is no
  // other key.
  for (const auto& r : rows)
    for (const char* col : {"1", "2"}) EXPECT_TRUE(empty.count("F10_" + r + col)) << r << col;
}

// A key is F10_, three digits for the row and one for the column: 1 is the opening balance, 2 the
// closing one. The columns are worked out separately, so 401 with 40 in debit at the start and 25
// in credit at the end is a receivable in F10_0061 and a debt in F10_0132.
TEST(BilantRows, ShortBalanceSheetRowsByAccount) {
  // Each case: the accounts, then the entries it must hold.
  const struct {
    const char* what;
    std::vector<TrialBalanceRow> rows;
    std::vector<std::pair<const char*, std::int64_t>> want;
  } cases[] = {
      {"one account with both sides at the start feeds one row",
       {acc("4111", "100", "30", "0", "0")},
       {{"F10_0061", 70}, {"F10_0131", 0}}},
      {"a debit at the start and a credit at the end feed two rows",
       {acc("401", "40", "0", "0", "25")},
       {{"F10_0061", 40}, {"F10_0131", 0}, {"F10_0062", 0}, {"F10_0132", 25}}},
      {"halves of two rows round each, the total from the exact sums",
       {acc("201", "0.50", "0", "0", "0"), acc("211", "0.50", "0", "0", "0")},
       {{"F10_0011", 1}, {"F10_0021", 1}, {"F10_0041", 1}}},
      {"471 and 476 only prepaid, 472 only deferred",
       {acc("471", "0", "0", "10", "0"), acc("472", "0", "0", "0", "20"), acc("4761", "0", "0", "7", "0")},
       {{"F10_0102", 17}, {"F10_0182", 20}, {"F10_0062", 0}, {"F10_0132", 0}}},
      {"codes counted nowhere",
       {acc("1211", "0", "0", "0", "9"), acc("107", "0", "0", "0", "9"), acc("581", "0", "0", "9", "0"),
        acc("8035", "0", "0", "9", "0"), acc("40941", "0", "0", "9", "0"), acc("2", "0", "0", "9", "0"),
        acc("5", "0", "0", "9", "0")},
       {{"F10_0012", 0}, {"F10_0042", 0}, {"F10_0062", 0}, {"F10_0082", 0}, {"F10_0092", 0}, {"F10_0422", 0},
        {"F10_0492", 0}}},
      {"single-character codes of classes 3, 4, 6 and 7",
       {acc("3", "0", "0", "4", "0"), acc("4", "0", "0", "0", "6"), acc("6", "0", "0", "10", "0"),
        acc("7", "0", "0", "0", "3")},
       {{"F10_0052", 4}, {"F10_0132", 6}, {"F10_0422", -7}}},
      {"a loss lowers total equity",
       {acc("1012", "0", "0", "0", "1000"), acc("628", "0", "0", "1500", "0"), acc("704", "0", "0", "0", "200")},
       {{"F10_0262", 1000}, {"F10_0422", -1300}, {"F10_0492", -300}}},
      {"an amount too large for 64 bits is 0",
       {acc("5121", "0", "0", "99999999999999999999", "0")},
       {{"F10_0082", 0}, {"F10_0092", 0}}},
  };
  // Rows round one by one while totals come from the unrounded sums: 0.50 in 201 and 0.50 in 211
  // print as 1 and 1, and their total as 1, not 2. The result is revenue less expenses and keeps
  // its sign: 200 - 1500 = -1300, which takes 1000 of capital down to -300 in row 049.
  for (const auto& c : cases) {
    const auto m = bilant::bilant_f10_rows_short(c.rows);
    EXPECT_EQ(m.size(), 38u) << c.what;
    for (auto& [k, v] : c.want) EXPECT_EQ(at(m, k), v) << c.what << ": " << k;
  }
}

// A row adds its accounts first and rounds once, so 0.40 in 201 and 0.40 in 2011 make 1.
// Correcting accounts enter with their sign: 100 in 213 less 30 in 2813 leaves 70 in row 009. Code
// 40941, counted nowhere in the abridged sheet, is a receivable here: 7 + 11 from 409 = 18 in row
// 034.
TEST(BilantRows, FullBalanceSheetAccountRows) {
  // Settlement accounts choose their row by the side of the balance, debit to 034 and credit to
  // 052, in each column separately. The two VAT accounts are netted first: 1900 - 570 = 1330 is a
  // debt. Adjustments are taken off the receivables, and the row stops at 0, so 100 - 130 gives 0.
  const struct {
    const char* what;
    std::vector<TrialBalanceRow> rows;
    // For the result, the balance of 121 is joined with classes 6 and 7: 1000 + 700 - 200 = 1500.
    // A profit stands in row 097, a loss as a positive amount in row 098.
    std::vector<std::pair<const char*, std::int64_t>> want;
  } cases[] = {
      {"4094 exactly in row 006; longer codes and 409 with the receivables",
       {acc("4094", "0", "0", "5", "0"), acc("40941", "0", "0", "7", "0"), acc("409", "0", "0", "11", "0")},
       {{"F10_0062", 5}, {"F10_0072", 5}, {"F10_0342", 18}}},
      {"2807 in row 004 only; 20 in none of 001 to 013",
       {acc("2807", "0", "0", "0", "3"), acc("20", "0", "0", "9", "0")},
       {{"F10_0012", 0}, {"F10_0042", -3}, {"F10_0072", -3}}},
      {"2813 in credit lowers row 009",
       {acc("213", "0", "0", "100", "0"), acc("2813", "0", "0", "0", "30")},
       {{"F10_0092", 70}, {"F10_0172", 70}}},
      {"two accounts of 0.40 round as one sum",
       {acc("201", "0.40", "0", "0", "0"), acc("2011", "0.40", "0", "0", "0")},
       {{"F10_0011", 1}}},
      {"39 lowers the stocks; 31 is not a stock",
       {acc("371", "0", "0", "100", "0"), acc("391", "0", "0", "0", "15"), acc("311", "0", "0", "50", "0")},
       {{"F10_0282", 85}}},
      {"a settlement in credit is a debt, 4424 a receivable, each once",
       {acc("4111", "0", "0", "0", "50"), acc("4424", "0", "0", "20", "0"), acc("5187", "0", "0", "0", "0")},
       {{"F10_0342", 20}, {"F10_0522", 50}}},
      {"a debt in debit is a receivable; 5191 is owed to banks",
       {acc("421", "0", "0", "0", "100"), acc("4423", "0", "0", "30", "0"), acc("5191", "0", "0", "0", "5")},
       {{"F10_0522", 100}, {"F10_0342", 30}, {"F10_0462", 5}}},
      {"bifunctional accounts by their own balance, column by column",
       {acc("431", "0", "10", "10", "0"), acc("473", "4", "0", "0", "6"), acc("4111", "100", "0", "100", "0")},
       {{"F10_0341", 104}, {"F10_0521", 10}, {"F10_0342", 110}, {"F10_0522", 6}}},
      {"VAT not closed yet is its net position",
       {acc("4426", "0", "0", "570", "0"), acc("4427", "0", "0", "0", "1900"), acc("4426", "300", "0", "0", "0")},
       {{"F10_0341", 300}, {"F10_0521", 0}, {"F10_0342", 0}, {"F10_0522", 1330}}},
      {"a company holding only 4424: the receivable once, the sheet balanced",
       {acc("4424", "0", "0", "500", "0"), acc("1012", "0", "0", "0", "500")},
       {{"F10_0342", 500}, {"F10_0522", 0}, {"F10_0552", 500}, {"F10_1032", 500}}},
      {"471 only with prepaid expenses", {acc("471", "0", "0", "40", "0")}, {{"F10_0432", 40}, {"F10_0342", 0}}},
      {"value adjustments lower the receivables, never below 0",
       {acc("4111", "0", "0", "100", "0"), acc("491", "0", "30", "0", "130")},
       {{"F10_0341", 0}, {"F10_0342", 0}}},
      {"2961 in row 018 only", {acc("2961", "0", "0", "0", "4")}, {{"F10_0182", -4}, {"F10_0222", 0}}},
      {"117 in credit goes to 095, in debit to 096, per column",
       {acc("117", "40", "0", "0", "60")},
       {{"F10_0951", 0}, {"F10_0961", 40}, {"F10_0952", 60}, {"F10_0962", 0}}},
      {"508 counts in row 037 only, 509 is a debt",
       {acc("5081", "0", "0", "9", "0"), acc("509", "0", "0", "0", "3")},
       {{"F10_0372", 9}, {"F10_0402", 0}, {"F10_0522", 3}}},
      {"the result: 121 and classes 6 and 7 together",
       {acc("121", "0", "3000", "0", "1000"), acc("7", "0", "0", "0", "700"), acc("6", "0", "0", "200", "0"),
        acc("1211", "0", "0", "0", "999")},
       {{"F10_0971", 3000}, {"F10_0972", 1500}, {"F10_0981", 0}, {"F10_0982", 0}}},
      {"a result of 999.5 and one of -999.5",
       {acc("121", "0", "999.5", "999.5", "0")},
       {{"F10_0971", 1000}, {"F10_0982", 1000}, {"F10_0972", 0}}},
      {"net current assets keep their sign",
       {acc("5121", "0", "0", "100", "0"), acc("401", "0", "0", "0", "400")},
       {{"F10_0412", 100}, {"F10_0532", 400}, {"F10_0542", -300}, {"F10_0552", -300}}},
      {"totals with no parts are 0", {}, {{"F10_0681", 0}, {"F10_0682", 0}, {"F10_1031", 0}, {"F10_1032", 0}}},
      {"the floor comes after the totals",
       {acc("1012", "0", "0", "500", "0"), acc("1011", "0", "0", "0", "800"), acc("1061", "0", "0", "40", "0")},
       {{"F10_0802", 0}, {"F10_0812", 800}, {"F10_0852", 300}, {"F10_0902", 0}, {"F10_0912", 0}, {"F10_1002", 260},
        {"F10_1032", 260}}},
      {"a loss above the capital is negative equity",
       {acc("1012", "0", "0", "0", "10"), acc("628", "0", "0", "30", "0")},
       {{"F10_0982", 30}, {"F10_1002", -20}, {"F10_1032", -20}}},
  };
  // Totals are formed before negative parts are raised to 0. With 1012 at 500 in debit, row 085 is
  // -500 + 800 = 300 and row 100 is 300 - 40 = 260, although row 080 then prints as 0. The printed
  // parts therefore need not add up to the printed total. Rows such as 054 and 100 keep their
  // minus sign.
  for (const auto& c : cases) {
    const auto m = bilant::bilant_f10_rows_full(c.rows);
    for (auto& [k, v] : c.want) EXPECT_EQ(at(m, k), v) << c.what << ": " << k;
  }
  // The floor leaves absent rows absent.
  const auto m = bilant::bilant_f10_rows_full({});
  // Unlike the abridged sheet, this one leaves some rows out. A floor step that looked them up by
  // inserting a 0 would add them to the map.
  for (const char* k : {"F10_0821", "F10_0831", "F10_0841", "F10_0881", "F10_0891", "F10_3011"})
    EXPECT_FALSE(m.count(k)) << k;
}

// Results come in pairs, the first row for a profit and the second for a loss: 043 and 044, 064
// and 065, 069 and 070. In the first case 1000 - 300 = 700 goes to 043, 1050 - 320 = 730 to 064,
// and 730 less the tax of 100 leaves 630 in 069.
TEST(BilantRows, FullProfitAndLossRows) {
  const struct {
    const char* what;
    // In the case on which codes count, 6079, 6081, 60 and 6811 make the 4 in row 042, and 6911
    // makes the 4 in row 066. The turnovers of 100 stand on codes that are left out, so letting
    // one in would show clearly. The loss of 4 and the tax of 4 give 8 in row 070.
    std::vector<TrialBalanceRow> rows;
    std::map<std::string, std::int64_t> want;  // codes not named are 0
  } cases[] = {
      {"profit",
       {turnover("701", "0", "1000"), turnover("601", "300", "0"), turnover("766", "0", "50"),
        turnover("666", "20", "0"), turnover("691", "100", "0")},
       {{"001", 1000}, {"016", 1000}, {"042", 300}, {"043", 700}, {"052", 50}, {"059", 20}, {"062", 1050},
        {"063", 320}, {"064", 730}, {"066", 100}, {"069", 630}}},
      {"loss",
       {turnover("701", "0", "100"), turnover("601", "300", "0"), turnover("691", "10", "0")},
       {{"001", 100}, {"016", 100}, {"042", 300}, {"044", 200}, {"062", 100}, {"063", 300}, {"065", 200}, {"066", 10},
        {"070", 210}}},
      {"tax above the gross profit",
       {turnover("701", "0", "100"), turnover("601", "50", "0"), turnover("691", "80", "0")},
       {{"001", 100}, {"016", 100}, {"042", 50}, {"043", 50}, {"062", 100}, {"063", 50}, {"064", 50}, {"066", 80},
        {"070", 30}}},
      {"only the credit of revenue and the debit of expenses",
       {turnover("701", "500", "100"), turnover("601", "100", "500")},
       {{"001", 100}, {"016", 100}, {"042", 100}, {"062", 100}, {"063", 100}}},
      {"a negative turnover",
       {turnover("701", "0", "-100"), turnover("601", "50", "0")},
       {{"001", -100}, {"016", -100}, {"042", 50}, {"044", 150}, {"062", -100}, {"063", 50}, {"065", 150},
        {"070", 150}}},
      {"which codes count",
       {turnover("6079", "1", "0"), turnover("6081", "1", "0"), turnover("6091", "100", "0"), turnover("609", "100", "0"),
        turnover("635", "100", "0"), turnover("60", "1", "0"), turnover("6", "100", "0"), turnover("7", "0", "100"),
        turnover("694", "100", "0"), turnover("6911", "4", "0"), turnover("6811", "1", "0"), turnover("686", "100", "0")},
       {{"042", 4}, {"044", 4}, {"063", 4}, {"065", 4}, {"066", 4}, {"070", 8}}},
      {"halves round each row on its own",
       {turnover("704", "0", "2.50")},
       {{"001", 3}, {"016", 3}, {"043", 3}, {"062", 3}, {"064", 3}, {"069", 3}}},
      {"negative halves", {turnover("704", "0", "-2.50")},
       {{"001", -3}, {"016", -3}, {"062", -3}, {"044", 3}, {"065", 3}, {"070", 3}}},
      {"rounded apart, the rows need not add up",
       {turnover("704", "0", "0.50"), turnover("628", "0.49", "0")},
       {{"001", 1}, {"016", 1}, {"062", 1}}},
      {"a turnover beyond 64 bits is 0", {turnover("704", "0", "99999999999999999999")}, {}},
  };
  // Listed apart from the cases, so that the rows a case does not name are compared too, with 0.
  const std::vector<std::string> codes = {"001", "016", "042", "043", "044", "052", "059",
                                          "062", "063", "064", "065", "066", "069", "070"};
  for (const auto& c : cases) {
    // Each row rounds its own exact value: 0.50 of revenue prints as 1 and 0.49 of expense as 0,
    // yet the profit of 0.01 prints as 0, not 1.
    const auto m = bilant::bilant_f20_rows(c.rows);
    EXPECT_EQ(m.size(), 14u) << c.what;
    for (const auto& code : codes) {
      auto it = c.want.find(code);
      EXPECT_EQ(m.at(code), it == c.want.end() ? 0 : it->second) << c.what << ": " << code;
    }
  }
}

// A year in whole lei over most of the chart: the totals the rows promise
// hold before any floor.
TEST(BilantRows, IdentitiesOfTheRowsOnAWholeLeiYear) {
  // Classes 6 and 7 carry the same amount as closing balance and as turnover, because the sheet
  // takes the result from the first and the profit and loss rows from the second. An amount
  // changed in one place has to be changed in the other. Account 121 is zero, so the result comes
  // from the two classes alone.
  const std::vector<TrialBalanceRow> rows = {
      acc("1012", "0", "50000", "0", "50000"),     acc("1061", "0", "4000", "0", "6000"),
      acc("117", "0", "2000", "0", "1000"),        acc("121", "0", "0", "0", "0"),
      acc("1621", "0", "20000", "0", "15000"),     acc("151", "0", "1000", "0", "1500"),
      acc("201", "3000", "0", "3000", "0"),        acc("2801", "0", "1000", "0", "1600"),
      acc("205", "800", "0", "800", "0"),          acc("2131", "40000", "0", "45000", "0"),
      acc("2813", "0", "8000", "0", "11000"),      acc("214", "2000", "0", "2000", "0"),
      acc("231", "0", "0", "5000", "0"),           acc("261", "1000", "0", "1000", "0"),
      acc("267", "500", "0", "300", "0"),          acc("371", "6000", "0", "7500", "0"),
      acc("301", "1200", "0", "900", "0"),         acc("4111", "9000", "0", "12000", "0"),
      acc("401", "0", "7000", "0", "9500"),        acc("421", "0", "3000", "0", "3200"),
      acc("4423", "0", "1500", "0", "1800"),       acc("4424", "300", "0", "0", "0"),
      acc("471", "200", "0", "350", "0"),          acc("472", "0", "100", "0", "50"),
      acc("5121", "25000", "0", "31000", "0"),     acc("5311", "600", "0", "1100", "0"),
      acc("704", "0", "0", "0", "90000", "0", "90000"), acc("766", "0", "0", "0", "500", "0", "500"),
      acc("607", "0", "0", "50000", "0", "50000", "0"), acc("641", "0", "0", "20000", "0", "20000", "0"),
      acc("6811", "0", "0", "3600", "0", "3600", "0"),  acc("666", "0", "0", "900", "0", "900", "0"),
      acc("691", "0", "0", "2500", "0", "2500", "0"),
  };
  const auto s = bilant::bilant_f10_rows_short(rows);
  for (const char* col : {"1", "2"}) {
    auto v = [&](const char* row) { return at(s, std::string("F10_") + row + col); };
    EXPECT_EQ(v("004"), v("001") + v("002") + v("003")) << col;
    EXPECT_EQ(v("009"), v("005") + v("006") + v("007") + v("008")) << col;
    EXPECT_EQ(v("049"), v("026") + v("032") + v("038") + v("042")) << col;
  }
  const auto f = bilant::bilant_f10_rows_full(rows);
  for (const char* col : {"1", "2"}) {
    auto v = [&](const char* row) { return at(f, std::string("F10_") + row + col); };
    EXPECT_EQ(v("007"), v("001") + v("002") + v("003") + v("004") + v("005") + v("006")) << col;
    EXPECT_EQ(v("017"), v("008") + v("009") + v("010") + v("011") + v("012") + v("013") + v("014") + v("015") +
                            v("016"))
        << col;
    EXPECT_EQ(v("024"), v("018") + v("022")) << col;
    EXPECT_EQ(v("025"), v("007") + v("017") + v("024")) << col;
    EXPECT_EQ(v("030"), v("028") + v("029")) << col;
    EXPECT_EQ(v("036"), v("034")) << col;
    EXPECT_EQ(v("041"), v("030") + v("036") + v("039") + v("040")) << col;
    EXPECT_EQ(v("053"), v("046") + v("048") + v("049") + v("052")) << col;
    // The debts are subtracted, so this row can go below zero, and row 055 adds it with its sign.
    EXPECT_EQ(v("054"), v("041") + v("043") - v("053")) << col;
    EXPECT_EQ(v("055"), v("025") + v("054")) << col;
    // Holds for the printed rows because no capital account stands in debit here; a part raised to
    // 0 would break it.
    EXPECT_EQ(v("085"), v("080") + v("081")) << col;
    // Rows 096 and 098 hold 117 in debit and a loss of the year as positive amounts, hence the
    // minus signs.
    EXPECT_EQ(v("100"), v("085") + v("086") + v("087") + v("091") + v("095") - v("096") + v("097") - v("098")) << col;
    EXPECT_EQ(v("103"), v("100")) << col;
  }
  // This year is in profit: 90,500 revenue, 77,000 expenses and taxes.
  EXPECT_EQ(at(f, "F10_0972"), 13500 - 0);
  const auto p = bilant::bilant_f20_rows(rows);
  EXPECT_EQ(p.at("062"), p.at("016") + p.at("052"));
  EXPECT_EQ(p.at("063"), p.at("042") + p.at("059"));
  // One row of each pair is 0, so the difference is the signed result and the same equation serves
  // a profit and a loss.
  EXPECT_EQ(p.at("064") - p.at("065"), p.at("062") - p.at("063"));
  EXPECT_EQ(p.at("069") - p.at("070"), p.at("062") - p.at("063") - p.at("066"));
}

TEST(BilantSummary, GroupsAndSizeNote) {
  const std::string micro =
      "Probabil microîntreprindere (active ≤ 2.250.000 lei) → bilanț prescurtat, formular S1005. Încadrarea finală "
      "cere 2 din 3 criterii (active, cifră de afaceri, nr. salariați).";
  const std::string small = "Probabil entitate mică → bilanț prescurtat, formular S1003.";
  const std::string large = "Probabil entitate mijlocie/mare → bilanț dezvoltat, formular S1002.";
  {
    const auto s = bilant::summarize_bilant({}, "2025-03-31");
    const Json j = s.to_json();
    // Amounts are written as text with two decimals. A new field that is not an amount has to join
    // this list of exceptions, or the comparison with "0.00" fails on it.
    for (auto& [k, v] : j.items())
      if (k != "periodTo" && k != "balanced" && k != "entitySizeNote" && k != "openVatMonths" && k != "openVatNote" &&
          k != "openingBalanceNote") {
        EXPECT_EQ(v, "0.00") << k;
      }
    EXPECT_TRUE(s.balanced);
    EXPECT_EQ(j["openingBalanceNote"], "");
    EXPECT_EQ(s.entity_size_note, micro);
    EXPECT_EQ(j.begin().key(), "periodTo");
  }
  // Each limit belongs to the smaller size: 2,250,000.00 is still micro and one ban more is small,
  // 25,000,000.00 is still small and one ban more is large. Negative assets fall in the lowest
  // group.
  const struct {
    const char* assets;
    std::string note;
  } notes[] = {{"2250000.00", micro}, {"2250000.01", small}, {"25000000.00", small}, {"25000000.01", large},
               {"-5", micro}};
  for (const auto& n : notes) EXPECT_EQ(bilant::entity_size_note(d(n.assets), "2025-12-31"), n.note) << n.assets;

  // Accounts are placed by their own side and not netted by group: 401 with 300 in credit is a
  // debt, 4011 with 50 in debit a receivable. 8035 and the row with an empty code count nowhere;
  // their 1000 and 77 would stand out in the totals below.
  const auto s = bilant::summarize_bilant(
      {acc("401", "0", "0", "0", "300"), acc("4011", "0", "0", "50", "0"), acc("512", "0", "0", "0", "20"),
       acc("519", "0", "0", "0", "5"), acc("4711", "0", "0", "7", "0"), acc("4751", "0", "0", "0", "9"),
       acc("471", "0", "0", "3", "0"), acc("8035", "0", "0", "1000", "0"), acc("704", "0", "0", "0", "1000"),
       acc("628", "0", "0", "400", "0"), acc("1012", "0", "0", "0", "100"), acc("151", "0", "0", "0", "8"),
       acc("162", "0", "0", "0", "12"), acc("5081", "0", "0", "4", "0"), acc("", "0", "0", "77", "0")},
      "text");
  // 300 from 401, 20 from 512 in credit and 5 from 519.
  EXPECT_EQ(ledger::gl_amount_text(s.current_liabilities), "325.00");
  // 50 from 4011 and 7 from 4711; 471 itself goes to the prepaid expenses.
  EXPECT_EQ(ledger::gl_amount_text(s.receivables), "57.00");
  EXPECT_EQ(ledger::gl_amount_text(s.deferred_revenue), "9.00");
  EXPECT_EQ(ledger::gl_amount_text(s.prepaid_expenses), "3.00");
  EXPECT_EQ(ledger::gl_amount_text(s.current_result), "600.00");
  // 100 from 1012 plus the result of 1000 - 400 = 600.
  EXPECT_EQ(ledger::gl_amount_text(s.equity), "700.00");
  EXPECT_EQ(ledger::gl_amount_text(s.provisions), "8.00");
  EXPECT_EQ(ledger::gl_amount_text(s.long_term_debt), "12.00");
  EXPECT_EQ(ledger::gl_amount_text(s.short_investments), "4.00");
  // 57 + 3 + 4. The 20 in credit on 512 is not taken off, as it already stands among the debts.
  EXPECT_EQ(ledger::gl_amount_text(s.total_assets), "64.00");
  EXPECT_EQ(s.period_to, "text");
  EXPECT_FALSE(s.balanced);

  // A difference of 0.009 still balances; 0.01 does not.
  EXPECT_TRUE(bilant::summarize_bilant({acc("5311", "0", "0", "100.009", "0"), acc("1012", "0", "0", "0", "100")}, "x")
                  .balanced);
  EXPECT_FALSE(
      bilant::summarize_bilant({acc("5311", "0", "0", "100.01", "0"), acc("1012", "0", "0", "0", "100")}, "x").balanced);
}

TEST(BilantForm, CriteriaOverrideAndPriorYear) {
  // A size is left behind when at least two of its three limits are exceeded: 2,250,000 of assets,
  // 4,500,000 of turnover and 10 employees for UU, then 25,000,000, 50,000,000 and 50 for BS.
  // Reaching a limit does not exceed it. So 30,000,000 with 60 employees is BL without any
  // turnover, while 1000 employees alone stay UU.
  const struct {
    const char* assets;
    const char* turnover;
    std::int64_t employees;
    const char* form;
  } cases[] = {
      {"3000000", "5000000", 5, "BS"},   {"2250000", "4500000", 10, "UU"}, {"2250000.01", "4500000.01", 0, "BS"},
      {"30000000", "0", 60, "BL"},       {"25000000", "50000000", 50, "BS"}, {"0", "50000001", 51, "BL"},
      {"2250001", "0", 11, "BS"},        {"0", "0", 1000, "UU"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bilant::computed_form({d(c.assets), d(c.turnover), c.employees}, "2025-12-31"), c.form)
        << c.assets << " " << c.turnover << " " << c.employees;
  using O = std::optional<std::string>;
  // The first argument wins over the second, and the second over the computed form, but only as an
  // exact code. Small letters, an extra letter or a leading space make a choice count as absent
  // instead of raising an error, so "BSX" gives way to "BL".
  EXPECT_EQ(bilant::chosen_form(O("bs"), O(), "UU"), "UU");
  EXPECT_EQ(bilant::chosen_form(O("BSX"), O("BL"), "UU"), "BL");
  EXPECT_EQ(bilant::chosen_form(O("BL"), O("UU"), "BS"), "BL");
  EXPECT_EQ(bilant::chosen_form(O(), O("UU"), "BS"), "UU");
  EXPECT_EQ(bilant::chosen_form(O(" BS"), O("uu"), "BL"), "BL");
}

TEST(BilantForm, CountyNumbers) {
  // Codes and full names are both read, a code also in small letters or with a space after it. The
  // numbers do not follow the alphabet to the end: CL is 41 and GR 42, after B at 40. An unknown
  // or empty county gives 40 too, so the number alone does not tell it from București.
  const struct {
    const char* county;
    int n;
  } cases[] = {{"AB", 1}, {"CJ", 12}, {"cj", 12}, {"Cluj", 12}, {"IF", 23}, {"VN", 39}, {"B", 40}, {"b ", 40},
               {"București", 40}, {"CL", 41}, {"GR", 42}, {"XX", 40}, {"", 40}};
  for (const auto& c : cases) EXPECT_EQ(bilant::county_index(c.county), c.n) << c.county;
}
