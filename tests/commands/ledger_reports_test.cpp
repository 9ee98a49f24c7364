// The ledger's reports through the guard and the dispatcher: trial balance,
// journal register, general and partner ledgers, profit and loss. The books
// are written as the posting stores them (two-decimal texts), so each report
// is checked against the rows it reads.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/app_fixture.h"

using namespace tavorin;
using fixture::TestApp;

namespace {

// Amounts are texts, not decimals, so a test can store spellings that the posting would not write,
// such as "abc" or " 0.015 ". A missing partner is stored as NULL, which the partner ledger treats
// differently from an empty one.
struct Line {
  std::string account, debit, credit;
  std::optional<std::string> partner = std::nullopt;
  // Both default to NULL; blank texts are a separate case, which the foreign amount test writes on
  // purpose.
  std::optional<std::string> fx = std::nullopt, currency = std::nullopt;
};

// Date and lines come first and the rest has defaults, so most tests can write just those two in
// braces. The field order is part of how the tests are written: a new field belongs at the end.
struct Journal {
  std::string date;
  std::vector<Line> lines;
  std::string source_type = "MANUAL";
  std::string journal_code = "NC";
  std::optional<std::string> description = std::nullopt;
  std::string transaction_id = "";  // the source id when empty
};

// One company in a fresh application, with journals inserted straight into the tables. Nothing
// here checks balance, dates or locks, which lets a test store books that the posting services
// would refuse.
struct Books {
  TestApp t;
  std::string co;
  // Numbers the journals in the order they are written, across companies. Expected texts such as
  // "NC src-4" depend on it, so inserting a post into a test shifts the ones after it.
  int next = 0;
  // The company is added as admin, and the session is then left on viewer so that the reports are
  // read with that role.
  Books() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    t.sign_in("viewer");  // every report is open to every role
  }
  // Adds one account to the company's own chart, which starts empty. The id is built from the code
  // and the company, so a code is to be added once per company.
  void account(const std::string& code, const std::string& name) {
    auto c = t.pool().acquire();
    auto st = c->prepare(
        "INSERT INTO chart_of_accounts (id, company_id, account_code, account_name) VALUES (?1, ?2, ?3, ?4)");
    st.bind(1, "acc-" + code + "-" + co).bind(2, co).bind(3, code).bind(4, name).run();
  }
  // Writes the journal as the posting stores it; its source id.
  std::string post(const Journal& j, const std::string& company = "") {
    // Opens and commits its own transaction around write, so the journal is visible to the report
    // called next.
    auto c = t.pool().acquire();
    db::Transaction tx(*c);
    write(*c, j, company.empty() ? co : company);
    tx.commit();
    // write has advanced the counter, so this is the number of the journal just written, the same
    // one its source id carries.
    return "src-" + std::to_string(next);
  }
  // Works on the caller's connection and leaves the commit to the caller, so that thousands of
  // journals can share one transaction in the random test.
  void write(db::Connection& c, const Journal& j, const std::string& company) {
    // The counter moves only here; the source id on the next line uses the same number without
    // moving it again.
    const std::string id = "j-" + std::to_string(++next);
    const std::string source = "src-" + std::to_string(next);
    c.cached("INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
             "description, source_type, source_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
        .bind(1, id)
        .bind(2, company)
        .bind(3, j.journal_code)
        .bind(4, j.source_type)
        .bind(5, j.transaction_id.empty() ? source : j.transaction_id)
        .bind(6, j.date)
        .bind(7, j.description)
        .bind(8, j.source_type)
        .bind(9, source)
        .run();
    // Record ids start at 1 and follow the order of the lines in the test.
    int n = 0;
    for (const auto& l : j.lines) {
      ++n;
      c.cached("INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, partner_cui, "
               "tax_type, tax_code, amount_fx_foreign, currency_code) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, '000', "
               "'000000', ?8, ?9)")
          .bind(1, id + "-" + std::to_string(n))
          .bind(2, id)
          .bind(3, n)
          .bind(4, l.account)
          .bind(5, l.debit)
          .bind(6, l.credit)
          .bind(7, l.partner)
          .bind(8, l.fx)
          .bind(9, l.currency)
          .run();
    }
  }
  // The company's tax regime, as an administrator sets it.
  void regime(const std::string& r) {
    // Changing the company takes an admin session. The viewer is signed in again afterwards, so a
    // test can change the regime between two reports.
    t.sign_in("admin");
    auto u = t.call("update_company", {{"id", co}, {"input", {{"taxRegime", r}}}});
    EXPECT_TRUE(u.ok) << compact(u.value);
    t.sign_in("viewer");
  }
  // For calls that must succeed: a refusal is recorded as a failure together with the command's
  // name. Tests that expect an error use t.call and look at the value themselves.
  Json call(const std::string& name, Json args) {
    args["companyId"] = co;
    auto r = t.call(name, args);
    EXPECT_TRUE(r.ok) << name << ": " << compact(r.value);
    return r.value;
  }
  Json range(const std::string& name, const std::string& from, const std::string& to) {
    return call(name, {{"periodFrom", from}, {"periodTo", to}});
  }
};

// The other side is written as "0.00", the form the posting stores, and not left empty. A line
// with two zero amounts or a negative one is spelt out in braces instead.
Line D(const std::string& account, const std::string& amount, std::optional<std::string> partner = std::nullopt) {
  return {account, amount, "0.00", partner};
}
Line C(const std::string& account, const std::string& amount, std::optional<std::string> partner = std::nullopt) {
  return {account, "0.00", amount, partner};
}

// The row of one account, or null.
Json row_of(const Json& rows, const std::string& code) {
  // Returns a copy, and null for a missing account, so a test can also assert that an account was
  // left out.
  for (const auto& r : rows)
    if (r["accountCode"] == code) return r;
  return nullptr;
}

// ---- trial balance ---------------------------------------------------------------

TEST(TrialBalance, OpeningPeriodClosingAndTheAccountsLeftOut) {
  Books b;
  b.account("5121", "Conturi la bănci în lei");
  b.account("401", "Furnizori");
  b.account("4111", "");  // an empty chart name is still the chart's name
  // Everything before March goes into the opening columns. For 5121 that is 150.00 debit; March
  // adds 0.01 debit and 100.00 credit, so the totals are 150.01 against 100.00 and the closing is
  // 50.01 debit.
  b.post({"2025-01-10", {D("5121", "150.00"), C("401", "150.00")}});
  b.post({"2025-02-03", {D("4111", "40.00"), C("707", "40.00")}});
  b.post({"2025-02-04", {D("707", "40.00"), C("4111", "40.00")}});     // nets to zero before the range
  b.post({"2025-03-05", {D("401", "100.00"), C("5121", "100.00")}});
  // The last day of the range counts, while the entry of 1 April below does not.
  b.post({"2025-03-31", {D("5121", "0.01"), C("758", "0.01")}});
  b.post({"2025-04-01", {D("628", "999.00"), C("5121", "999.00")}});  // after the range
  // Only 401, 5121 and 758 are listed. 4111 and 707 have lines before the range, but these cancel
  // out and no movement follows, so their rows are dropped. 758 has no opening at all and is
  // listed for its movement alone.
  const Json tb = b.range("trial_balance", "2025-03-01", "2025-03-31");
  EXPECT_EQ(compact(tb),
            R"({"rows":[)"
            R"({"accountCode":"401","accountName":"Furnizori","openingDebit":"0.00","openingCredit":"150.00",)"
            R"("periodDebit":"100.00","periodCredit":"0.00","totalDebit":"100.00","totalCredit":"150.00",)"
            R"("closingDebit":"0.00","closingCredit":"50.00"},)"
            R"({"accountCode":"5121","accountName":"Conturi la bănci în lei","openingDebit":"150.00",)"
            R"("openingCredit":"0.00","periodDebit":"0.01","periodCredit":"100.00","totalDebit":"150.01",)"
            R"("totalCredit":"100.00","closingDebit":"50.01","closingCredit":"0.00"},)"
            R"({"accountCode":"758","accountName":"Alte venituri din exploatare","openingDebit":"0.00","openingCredit":"0.00",)"
            R"("periodDebit":"0.00","periodCredit":"0.01","totalDebit":"0.00","totalCredit":"0.01",)"
            R"("closingDebit":"0.00","closingCredit":"0.01"}],)"
            R"("totalOpeningDebit":"150.00","totalOpeningCredit":"150.00","totalPeriodDebit":"100.01",)"
            R"("totalPeriodCredit":"100.01","totalTotalDebit":"250.01","totalTotalCredit":"250.01",)"
            R"("totalClosingDebit":"50.01","totalClosingCredit":"50.01","balanced":true})");
  // An opening balance without movement is carried to the closing columns.
  const Json april = b.range("trial_balance", "2025-04-02", "2025-04-30");
  // 401 has no line after 2 April, yet its row is kept because the 50.00 credit left from March is
  // not zero.
  const Json r401 = row_of(april["rows"], "401");
  EXPECT_EQ(r401["openingCredit"], "50.00");
  EXPECT_EQ(r401["periodDebit"], "0.00");
  EXPECT_EQ(r401["closingCredit"], "50.00");
  EXPECT_EQ(row_of(april["rows"], "4111"), nullptr);
  // A month text is no end of a range: refused, naming the field.
  EXPECT_EQ(compact(b.t.call("trial_balance", {{"companyId", b.co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03"}})
                        .value),
            fixture::validation("Data de sfârșit invalidă: '2025-03' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
}

TEST(TrialBalance, EmptyBooksUnbalancedTotalsAndEverySourceType) {
  Books b;
  // With no entries the sums are still printed as "0.00" and zero against zero counts as balanced.
  const Json empty = b.range("trial_balance", "2025-01-01", "2025-12-31");
  EXPECT_EQ(compact(empty),
            R"({"rows":[],"totalOpeningDebit":"0.00","totalOpeningCredit":"0.00","totalPeriodDebit":"0.00",)"
            R"("totalPeriodCredit":"0.00","totalTotalDebit":"0.00","totalTotalCredit":"0.00",)"
            R"("totalClosingDebit":"0.00","totalClosingCredit":"0.00","balanced":true})");
  const Json unknown = b.call("trial_balance", {{"periodFrom", "2025-01-01"}, {"periodTo", "2025-12-31"},
                                                {"companyId", "no-such-company"}});
  EXPECT_EQ(unknown["rows"], Json::array());
  // The closing journal of profit and loss counts in the trial balance like any other source,
  // whereas the profit and loss report leaves it out.
  b.post({"2025-06-30", {D("121", "500.00"), C("601", "500.00")}, "PNL_CLOSE", "DIVERSE"});
  // Short by 0.01 on the credit side. Added to the balanced 500.00 it gives 600.00 against 599.99,
  // and one ban is enough to clear the balanced flag.
  b.post({"2025-06-30", {D("4111", "100.00"), C("707", "99.99")}, "INVOICE", "VANZARI"});  // written by hand
  const Json tb = b.range("trial_balance", "2025-06-01", "2025-06-30");
  EXPECT_EQ(row_of(tb["rows"], "121")["periodDebit"], "500.00");
  EXPECT_EQ(tb["totalPeriodDebit"], "600.00");
  EXPECT_EQ(tb["totalPeriodCredit"], "599.99");
  EXPECT_FALSE(tb["balanced"].get<bool>());
}

// Books posted while the company's chart is still empty read the standard
// chart's names; a code the standard chart lacks keeps its code, and once the
// company has a chart of its own, only its names count.
TEST(TrialBalance, AnEmptyChartReadsTheStandardNames) {
  Books b;
  // The two journals share 4111, which still gives one row; 7999 is a code that the standard chart
  // does not have.
  b.post({"2025-06-30", {D("4111", "100.00"), C("707", "100.00")}});
  b.post({"2025-06-30", {D("4111", "1.00"), C("7999", "1.00")}});
  // Lists "code=name" for each row in report order, and reads the report anew on each call, so it
  // can be used before and after the chart changes.
  const auto names = [&] {
    std::string out;
    const Json tb = b.range("trial_balance", "2025-06-01", "2025-06-30");
    for (const auto& r : tb["rows"])
      out += r["accountCode"].get<std::string>() + "=" + r["accountName"].get<std::string>() + ";";
    return out;
  };
  EXPECT_EQ(names(), "4111=Clienți;707=Venituri din vânzarea mărfurilor;7999=7999;");
  // The company's own name wins; an account its chart lacks keeps the standard name,
  // and one the standard chart has no name for either shows its code.
  b.account("4111", "Clienți interni");
  EXPECT_EQ(names(), "4111=Clienți interni;707=Venituri din vânzarea mărfurilor;7999=7999;");
}

// Amounts beyond what a floating-point sum keeps to the cent still add up exactly.
TEST(TrialBalance, SumsAreExactWhereFloatingPointLosesCents) {
  Books b;
  // In bani this amount is 2^53 + 1, the first whole number a double cannot hold. Three of them
  // add up to 270215977642229.79, and a floating-point sum would miss the last digits.
  for (int i = 0; i < 3; ++i) b.post({"2025-01-05", {D("5121", "90071992547409.93"), C("1012", "90071992547409.93")}});
  // Ten times 0.10 gives 1.00 exactly; with the 0.015 written below, the movement is 1.015 before
  // it is rounded for display.
  for (int i = 0; i < 10; ++i) b.post({"2025-02-05", {D("5311", "0.10"), C("5121", "0.10")}});
  b.post({"2025-02-06", {D("5311", " 0.015 "), C("5121", "0.015")}});  // another spelling, read exactly
  const Json tb = b.range("trial_balance", "2025-02-01", "2025-02-28");
  EXPECT_EQ(row_of(tb["rows"], "5121")["openingDebit"], "270215977642229.79");
  EXPECT_EQ(row_of(tb["rows"], "1012")["closingCredit"], "270215977642229.79");
  EXPECT_EQ(row_of(tb["rows"], "5311")["periodDebit"], "1.02");  // 1.015 rounded half away from zero
  EXPECT_EQ(row_of(tb["rows"], "5121")["periodCredit"], "1.02");
  EXPECT_TRUE(tb["balanced"].get<bool>());
}

// ---- journal register --------------------------------------------------------------

TEST(JournalRegister, RowsInRegisterOrderWithDocumentsAndTotals) {
  Books b;
  // The journal of the later date is written first, so the register has to sort by date. The
  // returned source id is kept because it stands in the document column when the journal has no
  // transaction id.
  const std::string nc = b.post({"2025-03-12", {D("5121", "100.00"), C("4111", "100.00")}, "MANUAL", "NC",
                                 std::string("Încasare client")});
  b.post({"2025-03-10", {D("6022", "12.34"), C("401", "12.34")}, "RECEIVED_INVOICE", "CUMPARARI", std::nullopt,
          "F-1"});
  b.post({"2025-03-31", {D("121", "7.00"), C("6022", "7.00")}, "PNL_CLOSE", "DIVERSE", std::nullopt,
          "INCHID-2025-03-31"});
  b.post({"2025-04-01", {D("5311", "1.00"), C("5121", "1.00")}});
  const Json r = b.range("journal_register", "2025-03-01", "2025-03-31");
  // Three journals of two lines each fall in March; the one of 1 April is left out. The running
  // number counts lines, not journals, so the second line of the second journal is number 4.
  ASSERT_EQ(r["rows"].size(), 6u);
  EXPECT_EQ(compact(r["rows"][0]),
            R"({"nrCrt":1,"date":"2025-03-10","document":"CUMPARARI F-1","documentDate":"","explanation":"",)"
            R"("partner":"","debitAccount":"6022",)"
            R"("creditAccount":"","debit":"12.34","credit":"0.00"})");
  EXPECT_EQ(compact(r["rows"][3]),
            R"({"nrCrt":4,"date":"2025-03-12","document":"NC )" + nc + R"(","documentDate":"","explanation":"Încasare client",)"
            R"("partner":"",)"
            R"("debitAccount":"","creditAccount":"4111","debit":"0.00","credit":"100.00"})");
  // The closing journal is part of the register too, and its 7.00 is in the totals: 100.00 + 12.34
  // + 7.00 = 119.34.
  EXPECT_EQ(r["rows"][5]["document"], "DIVERSE INCHID-2025-03-31");
  EXPECT_EQ(r["totalDebit"], "119.34");
  EXPECT_EQ(r["totalCredit"], "119.34");
  EXPECT_TRUE(r["balanced"].get<bool>());
  // The day has the right form but does not exist in February; the message names the end of the
  // range as the faulty argument.
  EXPECT_EQ(compact(b.t.call("journal_register", {{"companyId", b.co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-02-30"}})
                        .value),
            fixture::validation("Data de sfârșit invalidă: '2025-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
}

TEST(JournalRegister, UnreadableAmountsCountAsZeroAndAShortCreditIsUnbalanced) {
  Books b;
  // Three special inputs in one journal: an unreadable debit, a negative debit, and a blank
  // journal code beside a transaction id with a trailing blank.
  b.post({"2025-05-02", {D("5121", "abc"), C("4111", "100.00"), {"4111", "-5.00", "0.00"}}, "MANUAL", " ", std::nullopt,
          "X "});
  b.post({"2025-05-03", {D("5121", "100.00"), C("4111", "99.99")}});
  const Json r = b.range("journal_register", "2025-05-01", "2025-05-31");
  // An unreadable amount reads as zero, and an account is named on a side only when its amount
  // there is above zero, so this row names no debit account.
  EXPECT_EQ(r["rows"][0]["debit"], "0.00");
  EXPECT_EQ(r["rows"][0]["debitAccount"], "");
  // The blank code and the trailing blank are trimmed away, leaving the transaction id alone with
  // no separator before it.
  EXPECT_EQ(r["rows"][0]["document"], "X");
  EXPECT_EQ(r["rows"][2]["debit"], "-5.00");  // a storno amount keeps its sign and names no side
  EXPECT_EQ(r["rows"][2]["debitAccount"], "");
  // 0.00 for the unreadable text, then -5.00 and 100.00 make 95.00. The credits are 100.00 + 99.99
  // = 199.99.
  EXPECT_EQ(r["totalDebit"], "95.00");
  EXPECT_EQ(r["totalCredit"], "199.99");
  EXPECT_FALSE(r["balanced"].get<bool>());
}

// ---- account ledgers ----------------------------------------------------------------

TEST(GeneralLedger, ContraAccountsRunningBalancesAndClosings) {
  Books b;
  b.account("4111", "Clienți");
  // Before the period, so it forms the openings: 50.00 debit on 4111 and 50.00 credit on 707.
  b.post({"2025-02-20", {D("4111", "50.00"), C("707", "50.00")}});
  b.post({"2025-02-21", {D("5311", "30.00"), C("5311", "30.00")}});  // before the period, nets to zero
  // Seen from 4111 there are two accounts on the other side, which is shown as "%". Seen from 707
  // or 4427 there is only 4111, so its code is shown.
  b.post({"2025-03-03", {D("4111", "119.00"), C("707", "100.00"), C("4427", "19.00")}, "INVOICE", "VANZARI",
          std::string("Factura 7"), "FMM 7"});
  b.post({"2025-03-04", {D("5124", "169.00", std::nullopt), C("4111", "169.00")}});
  b.post({"2025-03-05", {D("512", "10.00"), C("512", "10.00"), {"512", "0.00", "0.00"}}});
  const Json gl = b.range("general_ledger", "2025-03-01", "2025-03-31");
  std::vector<std::string> codes;
  for (const auto& a : gl) codes.push_back(a["accountCode"]);
  // Accounts are ordered by code as text, which puts 512 before 5124 and 707 last. The indexes
  // used below depend on this order.
  EXPECT_EQ(codes, (std::vector<std::string>{"4111", "4427", "512", "5124", "5311", "707"}));
  // The running balance starts at the opening: 50.00 + 119.00 = 169.00 debit, then 169.00 is
  // credited and leaves 0.00. A zero balance is given the side D.
  const Json& c4111 = gl[0];
  EXPECT_EQ(compact(c4111),
            R"({"accountCode":"4111","accountName":"Clienți","openingDebit":"50.00","openingCredit":"0.00",)"
            R"("entries":[{"date":"2025-03-03","document":"VANZARI FMM 7","explanation":"Factura 7","contra":"%",)"
            R"("debit":"119.00","credit":"0.00","balance":"169.00","balanceSide":"D"},)"
            R"({"date":"2025-03-04","document":"NC src-4","explanation":"","contra":"5124","debit":"0.00",)"
            R"("credit":"169.00","balance":"0.00","balanceSide":"D"}],)"
            R"("totalDebit":"119.00","totalCredit":"169.00","closingDebit":"0.00","closingCredit":"0.00"})");
  EXPECT_EQ(gl[1]["entries"][0]["contra"], "4111");
  EXPECT_EQ(gl[5]["entries"][0]["contra"], "4111");
  // 707 runs on the credit side: an opening of 50.00 and the 100.00 of March close at 150.00. The
  // balance is printed without a sign, and balanceSide tells which side it is on.
  EXPECT_EQ(gl[5]["openingCredit"], "50.00");
  EXPECT_EQ(gl[5]["closingCredit"], "150.00");
  EXPECT_EQ(gl[5]["entries"][0]["balanceSide"], "C");
  // All lines on one account: no contra; a line of zeros takes the debit side.
  for (const auto& e : gl[2]["entries"]) EXPECT_EQ(e["contra"], "");
  // The three lines of 512 cancel each other, and the line of zeros is still listed as an entry.
  EXPECT_EQ(gl[2]["entries"][2]["balance"], "0.00");
  // An opening that nets to zero is still listed, with nothing else.
  EXPECT_EQ(compact(gl[4]), R"({"accountCode":"5311","accountName":"Casa în lei","openingDebit":"0.00",)"
                            R"("openingCredit":"0.00","entries":[],"totalDebit":"0.00","totalCredit":"0.00",)"
                            R"("closingDebit":"0.00","closingCredit":"0.00"})");
  // A range that ends before it starts keeps the openings only.
  const Json back = b.range("general_ledger", "2025-03-01", "2025-02-01");
  // The openings are all entries before 1 March, which touch 4111, 5311 and 707. No date can lie
  // in the reversed range, so it has no entries and is not refused.
  ASSERT_EQ(back.size(), 3u);
  for (const auto& a : back) EXPECT_EQ(a["entries"], Json::array());
  // Neither openings nor entries exist for 2024, and the result is an empty list, not null.
  EXPECT_EQ(b.range("general_ledger", "2024-01-01", "2024-12-31"), Json::array());
}

TEST(GeneralLedger, ForeignAmountsAreShownWhenStored) {
  Books b;
  Line fx{"5124", "497.65", "0.00", std::nullopt, std::string("100.00"), std::string("EUR")};
  // A blank foreign amount and an empty currency are stored here as texts, not as NULL, to show
  // that the report drops both kinds.
  Line blank{"5124", "0.00", "4.97", std::nullopt, std::string("  "), std::string("")};
  b.post({"2025-03-04", {fx, C("4111", "497.65")}});
  b.post({"2025-03-05", {D("665", "4.97"), blank}});
  const Json gl = b.range("general_ledger", "2025-03-01", "2025-03-31");
  // 5124 is the second account, after 4111 and before 665, and its two entries come from the two
  // journals in date order.
  const Json e = gl[1]["entries"];
  EXPECT_EQ(e[0]["amountFxForeign"], "100.00");
  EXPECT_EQ(e[0]["currencyCode"], "EUR");
  EXPECT_FALSE(e[1].contains("amountFxForeign"));
  EXPECT_FALSE(e[1].contains("currencyCode"));
}

TEST(PartnerLedger, OnlyThePartnersLinesButTheirJournalsDecideTheContra) {
  Books b;
  // Opening of the partner under test; the 70.00 of RO222 on the same account the day after must
  // not be added to it.
  b.post({"2025-02-10", {D("4111", "20.00", "RO111"), C("707", "20.00")}});
  b.post({"2025-02-11", {D("4111", "70.00", "RO222"), C("707", "70.00")}});
  b.post({"2025-03-03", {D("4111", "119.00", "RO111"), C("707", "100.00"), C("4427", "19.00")}});
  // One receipt settles two partners on the same account, so the ledger of RO111 must take 50.00
  // of it and not 80.00.
  b.post({"2025-03-04", {D("5121", "80.00"), C("4111", "50.00", "RO111"), C("4111", "30.00", "RO222")}});
  // The 401 line is stored with an empty partner code and its 5121 line with NULL; the last query
  // of this test tells the two apart.
  b.post({"2025-03-05", {D("401", "5.00", ""), C("5121", "5.00")}});
  // The code is trimmed before it is compared, so the blanks around RO111 do not matter.
  const Json pl = b.call("partner_ledger", {{"partnerCui", "  RO111 "}, {"periodFrom", "2025-03-01"},
                                            {"periodTo", "2025-03-31"}});
  ASSERT_EQ(pl.size(), 1u);
  EXPECT_EQ(pl[0]["accountCode"], "4111");
  EXPECT_EQ(pl[0]["openingDebit"], "20.00");
  ASSERT_EQ(pl[0]["entries"].size(), 2u);
  // The 707 and 4427 lines carry no partner and are not listed, yet they are still read to find
  // the contra accounts of the 4111 line.
  EXPECT_EQ(pl[0]["entries"][0]["contra"], "%");
  EXPECT_EQ(pl[0]["entries"][1]["contra"], "5121");
  EXPECT_EQ(pl[0]["totalCredit"], "50.00");
  // 20.00 opening + 119.00 - 50.00 = 89.00, made only of the lines of RO111.
  EXPECT_EQ(pl[0]["closingDebit"], "89.00");
  // No prefix is removed: a stored code without "RO" is another partner.
  EXPECT_EQ(b.call("partner_ledger", {{"partnerCui", "111"}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}),
            Json::array());
  // An empty code selects the lines stored with an empty code.
  const Json empty = b.call("partner_ledger", {{"partnerCui", " "}, {"periodFrom", "2025-03-01"},
                                               {"periodTo", "2025-03-31"}});
  // Only 401 is returned: the 5121 line of the same journal has a NULL partner, which does not
  // match an empty code, though it still supplies the contra.
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0]["accountCode"], "401");
  EXPECT_EQ(empty[0]["entries"][0]["contra"], "5121");
}

// ---- profit and loss -------------------------------------------------------------------

TEST(ProfitAndLoss, LinesTotalsTurnoverAndClosingEntries) {
  Books b;
  // The regime decides how the tax is estimated, so it is set before the report is read.
  b.regime("profit");
  // The only account given a name. This report shows the code for the others, such as 709, and
  // does not take the standard chart's names as the trial balance does.
  b.account("707", "Venituri din vânzarea mărfurilor");
  b.post({"2025-03-03", {D("4111", "1000.00"), C("707", "1000.00")}});
  b.post({"2025-03-04", {D("709", "100.00"), C("4111", "100.00")}});
  b.post({"2025-03-05", {D("5121", "30.00"), C("766", "30.00")}});
  b.post({"2025-03-05", {D("5121", "20.00"), C("781", "20.00")}});
  b.post({"2025-03-06", {D("5121", "15.00"), C("7411", "15.00")}});
  b.post({"2025-03-07", {D("607", "400.00"), C("371", "400.00")}});
  // A credit on an expense account lowers the expense: 609 appears as -10.00, just as the debit on
  // 709 appears as -100.00 among the revenues.
  b.post({"2025-03-08", {D("401", "10.00"), C("609", "10.00")}});
  b.post({"2025-03-09", {D("666", "5.00"), C("5121", "5.00")}});
  b.post({"2025-03-09", {D("681", "7.00"), C("281", "7.00")}});
  b.post({"2025-03-31", {D("707", "1000.00"), C("121", "1000.00")}, "PNL_CLOSE", "DIVERSE"});  // never counts
  b.post({"2025-04-01", {D("4111", "5.00"), C("704", "5.00")}});
  const Json p = b.range("profit_and_loss", "2025-03-01", "2025-03-31");
  EXPECT_EQ(compact(p["revenueLines"]),
            R"([{"code":"707","name":"Venituri din vânzarea mărfurilor","amount":"1000.00"},)"
            R"({"code":"709","name":"709","amount":"-100.00"},{"code":"7411","name":"7411","amount":"15.00"},)"
            R"({"code":"766","name":"766","amount":"30.00"},{"code":"781","name":"781","amount":"20.00"}])");
  EXPECT_EQ(compact(p["expenseLines"]),
            R"([{"code":"607","name":"607","amount":"400.00"},{"code":"609","name":"609","amount":"-10.00"},)"
            R"({"code":"666","name":"666","amount":"5.00"},{"code":"681","name":"681","amount":"7.00"}])");
  // 1000.00 on 707, less 100.00 on 709, plus 15.00 on 7411 make 915.00. The financial 50.00 is the
  // 30.00 of 766 and the 20.00 of 781.
  EXPECT_EQ(p["operatingRevenue"], "915.00");
  EXPECT_EQ(p["cifraAfaceri"], "915.00");
  EXPECT_EQ(p["financialRevenue"], "50.00");
  EXPECT_EQ(p["totalRevenue"], "965.00");
  // 400.00 - 10.00 + 7.00 = 397.00; with the 5.00 of 666 the expenses are 402.00, and 965.00 -
  // 402.00 leaves the gross result of 563.00.
  EXPECT_EQ(p["operatingExpense"], "397.00");
  EXPECT_EQ(p["financialExpense"], "5.00");
  EXPECT_EQ(p["totalExpense"], "402.00");
  EXPECT_EQ(p["grossResult"], "563.00");
  EXPECT_EQ(p["incomeTax"], "90.08");  // 16 % of the profit, the company being on the profit tax
  EXPECT_TRUE(p["incomeTaxEstimated"].get<bool>());
  EXPECT_EQ(p["netResult"], "472.92");
  // Expenses are closed first, with 121 on the debit side, and then revenues, with 121 on the
  // credit side. Four expense lines and five revenue lines make nine entries, so index 5 is the
  // second revenue, 709.
  EXPECT_EQ(compact(p["closingEntries"][0]), R"({"debitAccount":"121","creditAccount":"607","amount":"400.00"})");
  // A negative line keeps its accounts in place and carries the minus in the amount; the two sides
  // are not swapped.
  EXPECT_EQ(compact(p["closingEntries"][5]), R"({"debitAccount":"709","creditAccount":"121","amount":"-100.00"})");
  EXPECT_EQ(p["closingEntries"].size(), 9u);
  EXPECT_EQ(p["periodFrom"], "2025-03-01");
  EXPECT_EQ(p["taxRegime"], "profit");
}

// The micro tax's base the closing card prints beside the tax is the one the tax is taken
// from, not every revenue: Cod fiscal art. 53(1) leaves out the change in stocks (711) and
// the own work capitalised (72x). 1 % × (704 1.000 + 707 500) = 15,00.
TEST(ProfitAndLoss, TheMicroTaxBaseLeavesOutTheRevenuesTheLawDoes) {
  Books b;
  b.regime("micro");
  b.post({"2025-03-03", {D("4111", "1000.00"), C("704", "1000.00")}});
  b.post({"2025-03-04", {D("4111", "500.00"), C("707", "500.00")}});
  b.post({"2025-03-05", {D("345", "4000.00"), C("711", "4000.00")}});
  b.post({"2025-03-06", {D("212", "300.00"), C("722", "300.00")}});
  const Json p = b.range("profit_and_loss", "2025-03-01", "2025-03-31");
  // The stock change and the own work still count as revenue, 1000.00 + 500.00 + 4000.00 + 300.00,
  // so total and tax base differ by 4300.00.
  EXPECT_EQ(p["totalRevenue"], "5800.00");
  EXPECT_EQ(p["microTaxBase"], "1500.00");
  EXPECT_EQ(p["incomeTax"], "15.00");
}

TEST(ProfitAndLoss, IncomeTaxPostedOrEstimatedByRegime) {
  // Journals are written with a placeholder year that the loop replaces. The tax, whether it is an
  // estimate, and the net result are the expected values.
  struct Case {
    const char* regime;
    std::vector<Journal> journals;
    const char* tax;
    bool estimated;
    const char* net;
  };
  // 16 % of 0.03 is 0.0048 and rounds to 0.00, while 16 % of 0.05 is 0.008 and rounds to 0.01. A
  // loss gives no tax. A posted 691 of 1600.00 wins over the estimate, which would be 3200.00 on
  // 20000.00. With 6911 the 50.00 lowers the profit first: 16 % of 950.00 is 152.00.
  const Case cases[] = {
      {"profit", {{"2025-03-03", {D("5121", "0.03"), C("704", "0.03")}}}, "0.00", true, "0.03"},
      {"profit", {{"2025-03-03", {D("5121", "0.05"), C("704", "0.05")}}}, "0.01", true, "0.04"},
      {"profit", {{"2025-03-03", {D("628", "100.00"), C("5121", "100.00")}}}, "0.00", true, "-100.00"},
      {"micro", {{"2025-03-03", {D("628", "100.00"), C("5121", "100.00")}}}, "0.00", true, "-100.00"},
      {"micro", {{"2025-03-03", {D("4111", "250000.00"), C("704", "250000.00")}}}, "2500.00", true, "247500.00"},
      // A revenue that nets to a debit estimates no negative tax.
      {"micro", {{"2025-03-03", {D("709", "300.00"), C("4111", "300.00")}}}, "0.00", true, "-300.00"},
      {"profit",
       {{"2025-03-03", {D("4111", "20000.00"), C("704", "20000.00")}},
        {"2025-03-31", {D("691", "1600.00"), C("4411", "1600.00")}, "TAX_CLOSE", "DIVERSE"}},
       "1600.00", false, "18400.00"},
      {"profit",
       {{"2025-03-03", {D("4111", "1000.00"), C("704", "1000.00")}},
        {"2025-03-10", {D("691", "50.00"), C("4411", "50.00")}},
        {"2025-03-11", {D("4411", "30.00"), C("698", "30.00")}},
        {"2025-03-12", {D("698", "-20.00"), C("4411", "-20.00")}}},
       "160.00", true, "840.00"},  // 691 and 698 net to zero: the estimate stands
      {"profit",
       {{"2025-03-03", {D("4111", "1000.00"), C("704", "1000.00")}},
        {"2025-03-10", {D("6911", "50.00"), C("4411", "50.00")}}},
       "152.00", true, "798.00"},  // 6911 is an operating expense
  };
  // One set of books, each case in a year of its own.
  Books b;
  // The first case runs in 2001. The report reads only its own March, so journals of earlier cases
  // stay in the books without counting.
  int year = 2000;
  for (const auto& c : cases) {
    const std::string y = std::to_string(++year);
    // The regime belongs to the company and not to a period, so it is set again before each case.
    b.regime(c.regime);
    // Taken by value because the date is changed; the year is the first four characters of the
    // date text.
    for (auto j : c.journals) {
      j.date.replace(0, 4, y);
      b.post(j);
    }
    const Json p = b.range("profit_and_loss", y + "-03-01", y + "-03-31");
    EXPECT_EQ(p["incomeTax"], c.tax) << c.regime << " " << c.net;
    EXPECT_EQ(p["incomeTaxEstimated"].get<bool>(), c.estimated) << c.net;
    EXPECT_EQ(p["netResult"], c.net);
    // The tax is shown in a field of its own, so a posted 691 must not appear among the expenses
    // as well, where it would be subtracted twice.
    for (const auto& l : p["expenseLines"]) EXPECT_NE(l["code"], "691");
  }
}

TEST(ProfitAndLoss, UnknownCompanyAndEmptyPeriod) {
  Books b;
  // Unlike an empty period, an unknown company is an error here, since the report needs the
  // company's tax regime. The call goes past the helper, which would put in the fixture's own
  // company.
  EXPECT_EQ(compact(b.t.call("profit_and_loss", {{"companyId", "no-such"}, {"periodFrom", "2025-01-01"},
                                                 {"periodTo", "2025-01-31"}})
                        .value),
            fixture::kNotFound);
  b.regime("profit");
  // No posted tax means the zero tax is still marked as estimated, and the lists are empty arrays,
  // not null.
  const Json p = b.range("profit_and_loss", "2025-01-01", "2025-01-31");
  EXPECT_EQ(compact(p), R"({"periodFrom":"2025-01-01","periodTo":"2025-01-31","taxRegime":"profit",)"
                        R"("revenueLines":[],"expenseLines":[],"operatingRevenue":"0.00","cifraAfaceri":"0.00",)"
                        R"("financialRevenue":"0.00","totalRevenue":"0.00","operatingExpense":"0.00",)"
                        R"("financialExpense":"0.00","totalExpense":"0.00","grossResult":"0.00","incomeTax":"0.00",)"
                        R"("incomeTaxEstimated":true,"netResult":"0.00","microTaxBase":"0.00","closingEntries":[]})");
}

TEST(LedgerReports, ArgumentsAreRequiredText) {
  Books b;
  // A missing argument is refused before the report runs, with a plain text that names the key and
  // the command.
  auto r = b.t.call("trial_balance", {{"companyId", b.co}, {"periodFrom", "2025-01-01"}});
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.value, "invalid args `periodTo` for command `trial_balance`: command trial_balance missing required key "
                     "periodTo");
  // A number is not converted to text. The two dates are unusable as well, but the error is about
  // the argument of the wrong type.
  r = b.t.call("partner_ledger", {{"companyId", b.co}, {"partnerCui", 5}, {"periodFrom", "a"}, {"periodTo", "b"}});
  ASSERT_FALSE(r.ok);
  EXPECT_NE(compact(r.value).find("invalid args `partnerCui`"), std::string::npos);
}

// A note made on the page is found in the register, the trial balance and
// both ledgers, as the accountant looks for it.
TEST(LedgerReports, AManualJournalShowsInEveryReport) {
  Books b;
  b.t.sign_in("contabil");
  // Gives the company a full chart of its own, from which the account name checked in the trial
  // balance comes.
  ASSERT_TRUE(b.t.call("seed_standard_accounts", {{"companyId", b.co}}).ok);
  // The empty text means no amount on that side, as a form would send it.
  auto line = [](const char* account, const char* debit, const char* credit) {
    return Json{{"accountCode", account}, {"debit", debit}, {"credit", credit}};
  };
  // The amounts are spelt "100" and "100,00" on purpose: this command accepts the decimal comma,
  // and the totals of 100.00 below show that both were stored in the usual form.
  auto r = b.t.call("create_manual_journal", {{"companyId", b.co}, {"date", "2025-03-14"},
                                              {"description", "Depunere numerar"},
                                              {"lines", {line("5121", "100", ""), line("411", "", "100,00")}}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  b.t.sign_in("viewer");
  const Json reg = b.range("journal_register", "2025-03-01", "2025-03-31");
  ASSERT_EQ(reg["rows"].size(), 2u);
  EXPECT_EQ(reg["rows"][0]["document"], "NC");  // the note's record id is not shown
  EXPECT_EQ(reg["rows"][0]["explanation"], "Depunere numerar");
  EXPECT_EQ(reg["rows"][0]["debitAccount"], "5121");
  EXPECT_EQ(reg["rows"][1]["creditAccount"], "411");
  EXPECT_EQ(reg["totalDebit"], "100.00");
  EXPECT_EQ(reg["totalCredit"], "100.00");
  const Json tb = b.range("trial_balance", "2025-03-01", "2025-03-31");
  EXPECT_EQ(row_of(tb["rows"], "5121")["accountName"], "Conturi la bănci în lei");
  EXPECT_EQ(row_of(tb["rows"], "411")["closingCredit"], "100.00");
  const Json gl = b.range("general_ledger", "2025-03-01", "2025-03-31");
  // The text order puts 411 before 5121, so index 0 is the credited account.
  ASSERT_EQ(gl.size(), 2u);
  EXPECT_EQ(gl[0]["accountCode"], "411");
  EXPECT_EQ(gl[0]["entries"][0]["contra"], "5121");
  EXPECT_EQ(gl[1]["entries"][0]["document"], "NC");
  // The note is posted without a partner: no partner ledger holds it.
  EXPECT_EQ(b.call("partner_ledger", {{"partnerCui", ""}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}),
            Json::array());
}

// ---- the books as a whole ------------------------------------------------------------

// Random balanced journals over three years against an exact model of every
// account: the four equalities, opening + period = total, each closing, and
// the general ledger's closings.
TEST(LedgerReports, RandomBalancedBooksAgreeWithAnExactModel) {
  Books b;
  // The fixed seed keeps the books the same on each run. Each amount is drawn in whole bani, so
  // the model can add integers and has no rounding of its own.
  std::mt19937_64 rng(20251215);
  const std::vector<std::string> accounts = {"101", "121", "371", "401", "4111", "4426", "4427", "5121",
                                             "5311", "607", "628", "641", "704", "707", "709", "766"};
  // For amounts of zero and up only: 1205 gives "12.05". A negative value would get a minus in the
  // middle, which is why text_of handles the sign.
  auto cents_text = [](std::int64_t c) {
    std::string s = std::to_string(c / 100) + "." + (c % 100 < 10 ? "0" : "") + std::to_string(c % 100);
    return s;
  };
  // The quarter lies inside the years 2024 to 2026, so there are journals before, within and after
  // it.
  const std::string from = "2025-04-01", to = "2025-06-30";
  // The opening is one signed sum, debit minus credit, while the period keeps its two sides apart
  // because the report shows both without netting them.
  std::map<std::string, std::int64_t> before, period_d, period_c;
  {
    auto c = b.t.pool().acquire();
    db::Transaction tx(*c);
    for (int n = 0; n < 10000; ++n) {
      // Days stop at 28 so that the date exists in any month.
      const int y = 2024 + static_cast<int>(rng() % 3), m = 1 + static_cast<int>(rng() % 12),
                d = 1 + static_cast<int>(rng() % 28);
      char date[11];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, d);
      const std::string ds = date;
      Journal j{ds, {}};
      const int debits = 1 + static_cast<int>(rng() % 3);
      std::int64_t total = 0;
      for (int k = 0; k < debits; ++k) {
        // Mostly small amounts, now and then one of many digits.
        const std::int64_t a = rng() % 20 == 0 ? static_cast<std::int64_t>(rng() % 100000000000000ull)
                                               : static_cast<std::int64_t>(1 + rng() % 1000000);
        total += a;
        j.lines.push_back(D(accounts[rng() % accounts.size()], cents_text(a)));
      }
      // The split is always below the total, so the last credit takes what is left: 1000 split at
      // 300 gives 3.00 and 7.00. When it is 0 there is a single credit for the whole. Either way
      // the journal balances.
      const std::int64_t split = total > 1 ? static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(total)) : 0;
      if (split > 0) j.lines.push_back(C(accounts[rng() % accounts.size()], cents_text(split)));
      j.lines.push_back(C(accounts[rng() % accounts.size()], cents_text(total - split)));
      b.write(*c, j, b.co);
      for (const auto& l : j.lines) {
        // A line is at most about 3 * 10^14 bani, far below 2^53, so rounding the product gives
        // back the exact number of bani even though the text passes through a double.
        const std::int64_t dv = std::llround(std::stod(l.debit) * 100), cv = std::llround(std::stod(l.credit) * 100);
        // Dates in year-month-day form sort as text in calendar order. Those after the end of the
        // range are left out of the model on purpose, as the reports must ignore them.
        if (ds < from) {
          before[l.account] += dv - cv;
        } else if (ds <= to) {
          period_d[l.account] += dv;
          period_c[l.account] += cv;
        }
      }
    }
    tx.commit();
  }
  auto text_of = [&](std::int64_t v) { return v < 0 ? "-" + cents_text(-v) : cents_text(v); };
  const Json tb = b.range("trial_balance", from, to);
  EXPECT_TRUE(tb["balanced"].get<bool>());
  // Each journal balances, so the debit and credit sums must agree for the openings, the period,
  // the totals and the closings.
  EXPECT_EQ(tb["totalOpeningDebit"], tb["totalOpeningCredit"]);
  EXPECT_EQ(tb["totalPeriodDebit"], tb["totalPeriodCredit"]);
  EXPECT_EQ(tb["totalTotalDebit"], tb["totalTotalCredit"]);
  EXPECT_EQ(tb["totalClosingDebit"], tb["totalClosingCredit"]);
  const Json gl = b.range("general_ledger", from, to);
  std::map<std::string, Json> ledger_of;
  // Keyed by account, so that each trial balance row can be set against the ledger of the same
  // code.
  for (const auto& a : gl) ledger_of[a["accountCode"]] = a;
  // Checked with ASSERT because the loop goes over the rows: a missing account would otherwise
  // never be compared.
  ASSERT_EQ(tb["rows"].size(), accounts.size());
  for (const auto& r : tb["rows"]) {
    const std::string code = r["accountCode"];
    // Positive means a debit balance and negative a credit one. An opening of -500 with 200
    // debited and 100 credited closes at -400, printed as 4.00 in the credit column.
    const std::int64_t open = before[code], closing = open + period_d[code] - period_c[code];
    EXPECT_EQ(r["openingDebit"], text_of(open > 0 ? open : 0)) << code;
    EXPECT_EQ(r["openingCredit"], text_of(open < 0 ? -open : 0)) << code;
    EXPECT_EQ(r["periodDebit"], text_of(period_d[code])) << code;
    EXPECT_EQ(r["periodCredit"], text_of(period_c[code])) << code;
    // The total columns add the period to the side on which the opening stands, and the two sides
    // are not netted against each other.
    const std::int64_t open_d = open > 0 ? open : 0, open_c = open < 0 ? -open : 0;
    EXPECT_EQ(r["totalDebit"], text_of(open_d + period_d[code])) << code;
    EXPECT_EQ(r["totalCredit"], text_of(open_c + period_c[code])) << code;
    EXPECT_EQ(r["closingDebit"], text_of(closing > 0 ? closing : 0)) << code;
    EXPECT_EQ(r["closingCredit"], text_of(closing < 0 ? -closing : 0)) << code;
    // An account missing from the ledger gives a null value here, and the comparisons below then
    // fail.
    const Json& l = ledger_of[code];
    EXPECT_EQ(l["closingDebit"], r["closingDebit"]) << code;
    EXPECT_EQ(l["closingCredit"], r["closingCredit"]) << code;
    EXPECT_EQ(l["totalDebit"], r["periodDebit"]) << code;
    EXPECT_EQ(l["openingCredit"], r["openingCredit"]) << code;
    // The running balance of the last entry must end at the closing; it is compared without its
    // sign because the ledger prints the side separately.
    if (!l["entries"].empty()) {
      const Json& last = l["entries"].back();
      EXPECT_EQ(last["balance"], text_of(closing < 0 ? -closing : closing)) << code;
    }
  }
  // A third path to the same sums: the register adds up the lines of the range itself and must
  // reach the trial balance's period total.
  const Json reg = b.range("journal_register", from, to);
  EXPECT_TRUE(reg["balanced"].get<bool>());
  EXPECT_EQ(reg["totalDebit"], tb["totalPeriodDebit"]);
}

}  // namespace
