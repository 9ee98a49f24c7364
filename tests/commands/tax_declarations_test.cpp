// The tax returns D100 and D101 along the whole road: the quarter's row and
// the annual sheet from books written as the stores write them, the two
// documents against their golden files, and the official exports with the
// validator's three answers, their filings and the months they lock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "db/settings.h"
#include "declarations/tax/tax_forms.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/test_paths.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {


// Resolved from the source directory rather than the working directory, so the tests find the
// golden files wherever they are started, and a rewritten golden lands in the source tree.
fs::path fixtures() { return fs::path(TAVORIN_SOURCE_DIR) / "tests" / "fixtures" / "declarations"; }

// A company (its legal representative only when asked for), a client, and
// ledger lines, invoices and dividends, all made through the commands.
books::CompanyOptions company_of(const std::string& regime) {
  // The three representative fields are blanked on purpose: an export needs somebody to sign, so a
  // company made here is refused until representative() fills them in.
  books::CompanyOptions o;
  o.cui = "RO19";
  o.name = "Alfa SRL";
  o.tax_regime = regime;
  o.rep_last = o.rep_first = o.rep_function = "";
  return o;
}

// One company with its own app, client and output directory. The methods go through commands
// instead of writing tables, so the figures under test rest on rows stored the way the program
// stores them. The order of the fields matters: t and co are initialised from bb, which therefore
// has to be declared before them.
struct Books {
  books::Books bb;
  TestApp& t;
  std::string co, client;
  fs::path out;
  // Account codes this company already has; ledger() consults it so that no code is created twice.
  std::set<std::string> accounts;

  explicit Books(const std::string& regime = "micro") : bb(company_of(regime)), t(bb.t), co(bb.co) {
    client = bb.customer();
    // The last eight characters of the company's id keep the directories of different tests apart,
    // so the id must have at least eight. The directory sits beside the app's own directory, not
    // inside it, and has to be removed separately.
    out = t.dir().parent_path() / ("tax-out-" + co.substr(co.size() - 8));
    fs::create_directories(out);
  }
  ~Books() {
    // The overload with an error code reports a failed removal instead of throwing, which matters
    // in a destructor: an exception escaping from it would end the whole test run.
    std::error_code ec;
    fs::remove_all(out, ec);
  }
  // Separate from the constructor so that a test can first see the refusal for a company without a
  // signatory. Exports that leave the declarant blank take these names from the company.
  void representative() {
    bb.ok("update_company", {{"id", co},
                             {"input", {{"legalRepLastName", "Popescu"}, {"legalRepFirstName", "Ana"},
                                        {"legalRepFunction", "Administrator"}}}});
  }
  // One line on `account`, the other side on the bank (5121), which no
  // figure of the income taxes reads.
  void ledger(const std::string& account, const std::string& debit, const std::string& credit,
              const std::string& date = "2026-02-10") {
    // The company's chart starts empty: each account is added as a user adds it.
    for (const std::string& code : {account, std::string("5121")})
      if (accounts.insert(code).second)
        bb.ok("create_account", {{"companyId", co}, {"input", {{"accountCode", code}, {"accountName", "Cont " + code}}}});
    // The second line swaps debit and credit, which keeps the journal balanced whatever the caller
    // passes. ledger("704", "0", "250000") credits 704 with 250000 and debits 5121 with 250000.
    bb.ok("create_manual_journal",
          {{"companyId", co}, {"date", date}, {"description", "Notă contabilă"},
           {"lines", Json::array({{{"accountCode", account}, {"debit", debit}, {"credit", credit}},
                                  {{"accountCode", "5121"}, {"debit", credit}, {"credit", debit}}})}});
  }
  // An exempt sale (no VAT) of `base` in `currency` at `rate` ("" none); a
  // draft stays one, anything else is marked validated. The invoice's number.
  std::string invoice(const std::string& date, const std::string& base, const std::string& currency,
                      const std::string& rate, const std::string& status = "VALIDATED") {
    auto inv = bb.invoice().line("A", base, "0", "E").currency(currency, rate).date(date);
    // The two endings of the builder both give an id. Only the one for DRAFT leaves the invoice
    // unvalidated, which is how a test gets a document that the turnover must skip.
    const std::string id = status == "DRAFT" ? inv.draft() : inv.marked();
    return bb.number_of(id);
  }
  // A distribution of `gross`, taxed by the program at the rate of its date.
  void dividend(const std::string& distributed, const std::string& paid, const std::string& gross, bool resident,
                const std::string& type, bool exempt = false) {
    // The tax itself is not sent: the tests compare what the program works out from the gross
    // amount, the date and the kind of beneficiary.
    Json in = {{"companyId", co}, {"distributionDate", distributed}, {"grossAmount", gross}, {"shareholder", "Asociat"},
               {"beneficiaryResident", resident}, {"beneficiaryType", type}, {"exemptArt434", exempt}};
    // An empty date leaves the key out altogether, which stands for a dividend distributed but not
    // yet paid; its tax then falls due by another rule than that of a paid one.
    if (!paid.empty()) in["paymentDate"] = paid;
    // The identification follows the beneficiary: a resident natural person (PF) gets a personal
    // code, a non-resident of either type a country and a foreign tax id, and a resident company
    // (PJ) neither.
    if (type == "PF" && resident) in["beneficiaryCnp"] = "1800101221144";
    if (!resident) {
      in["beneficiaryCountry"] = "DE";
      in["beneficiaryForeignTaxId"] = "DE123";
    }
    bb.ok("create_dividend", {{"input", in}});
  }
  // Asks for the quarter's row with the period derived from the quarter, so that the two cannot
  // disagree. The prior payments travel as text because some tests send malformed ones.
  cmd::Reply d100(int quarter, int year, const std::string& prior = "0") {
    // The first month of the quarter: 1, 4, 7 and 10 for quarters 1 to 4.
    const int first = 3 * quarter - 2;
    char from[40], to[40];
    std::snprintf(from, sizeof from, "%04d-%02d-01", year, first);
    // A quarter ends in March, June, September or December, and of these only June and September
    // have 30 days. Quarter 2 gives first = 4 and the end 06-30; quarter 4 gives first = 10 and
    // the end 12-31.
    std::snprintf(to, sizeof to, "%04d-%02d-%02d", year, first + 2, first + 2 == 6 || first + 2 == 9 ? 30 : 31);
    return t.call("compute_d100", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}, {"quarter", quarter},
                                   {"year", year}, {"priorPayments", prior}});
  }
};

}  // namespace

// ---- compute_d100 ------------------------------------------------------------------------

TEST(TaxD100Compute, MicroTurnoverCountsTheRevenueAccountsByTheirRule) {
  // The base is 250000 − 1700 = 248300 and the tax 1 % of it, 2483. The prior payment of 100.5 is
  // shown as 101, yet the amount to pay is 2483 − 100.5 = 2382.5, shown as 2383: the subtraction
  // works on the unrounded payment, since 2483 − 101 would give 2382.
  Books b;
  // 704 adds; 711, 7411, 7584, 765, 786 change nothing; a 609 credit lowers it.
  b.ledger("704", "0", "250000");
  // Each of these is credited with 9999, so a single one slipping into the turnover would move the
  // base far from the expected 248300.
  for (const char* a : {"711", "7411", "7584", "765", "786"}) b.ledger(a, "0", "9999");
  b.ledger("609", "0", "1700");
  // Outside the quarter and the closing journal count nothing.
  b.ledger("704", "0", "5000", "2026-04-01");
  // The close runs before the return is computed; otherwise there would be no closing journal in
  // the quarter for the turnover to leave out.
  b.bb.ok("close_period", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-03-31"}});
  const auto r = b.d100(1, 2026, "100.5");
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(compact(r.value),
            R"J({"applicable":true,"note":null,"codOblig":"5","label":"Impozit pe veniturile microîntreprinderilor (1%)",)J"
            R"J("base":"248300","ratePct":"1","sumaDatorata":"2483","priorPayments":"101","sumaDePlata":"2383",)J"
            R"J("scadenta":"25.04.2026","dividendObligations":[]})J");
}

// With no revenue entry in the ledger the base falls back to the invoices: 1000.50 + 497.47 =
// 1497.97, declared as 1498, and the tax of 1 % is 14.98, declared as 15.
TEST(TaxD100Compute, MicroWithoutRevenueEntriesTakesItsInvoicesInLei) {
  Books b;
  b.ledger("609", "0", "100");  // a 609 alone is no turnover of the ledger
  b.invoice("2026-01-15", "1000.50", "RON", "4.97");   // RON: its own net, the rate ignored
  b.invoice("2026-02-15", "100", "EUR", "4.9747");     // 497.47
  // A draft inside the quarter: counted, it would raise the base to 2198.
  b.invoice("2026-02-16", "700", "RON", "", "DRAFT");
  auto r = b.d100(1, 2026);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["base"], "1498");
  EXPECT_EQ(r.value["sumaDatorata"], "15");
  // Added only after the first computation has passed. One foreign-currency invoice without a rate
  // is enough to refuse the whole return, since its amount in lei is unknown, and the refusal
  // names the invoice by its number.
  const std::string no_rate = b.invoice("2026-03-01", "200", "EUR", "");
  r = b.d100(1, 2026);
  EXPECT_EQ(compact(r.value), validation(
      "Documente în valută fără curs de schimb utilizabil: " + no_rate +
      " — completați cursul de schimb al documentului, apoi reluați calculul TVA."));
}

// The micro-enterprise tax is one figure: the D100's, the statement's and
// the journal the closing books (698 = 4418). Cod fiscal art. 53 alin. (1)
// lit. a leaves the change in stocks (711) out of the base, art. 51 taxes it
// at 1 %; the D100 declares whole lei.
//   base = 24,550.50 (704); 711's 8,640.00 left out
//   tax  = 1 % × 24,550.50 = 245.5050 → 246 lei
// (1 % of every revenue account, 711 included, would be 331.91.)
TEST(TaxD100Compute, MicroTaxIsOneFigureForTheReturnTheStatementAndTheJournal) {
  Books b;
  b.ledger("704", "0", "24550.50");
  b.ledger("711", "0", "8640.00", "2026-03-20");
  // The same question is asked before and after the tax is posted, so the two answers differ only
  // by what the posting changed.
  auto pnl = [&] {
    return b.bb.ok("profit_and_loss", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-03-31"}});
  };
  // Before the posting the statement shows an estimate. Its revenue does include 711 (24550.50 +
  // 8640.00 = 33190.50), while the tax beside it is worked out on 704 alone.
  const Json before = pnl();
  EXPECT_EQ(before["totalRevenue"], "33190.50");
  EXPECT_EQ(before["incomeTax"], "246.00");
  EXPECT_EQ(before["incomeTaxEstimated"], true);
  const auto d100 = b.d100(1, 2026);
  ASSERT_TRUE(d100.ok) << d100.value;
  // The base is rounded for display, 24550.50 to 24551, and the tax is 246 by either road: 1 % of
  // 24550.50 is 245.505 and 1 % of 24551 is 245.51.
  EXPECT_EQ(d100.value["base"], "24551");
  EXPECT_EQ(d100.value["sumaDatorata"], "246");
  // Booked at the quarter's closing, dated its last day.
  const Json posted = b.bb.ok("post_income_tax", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-03-31"}});
  EXPECT_EQ(posted["amount"], "246.00");
  EXPECT_EQ(posted["entryDate"], "2026-03-31");
  // The journal's lines are joined into one text in the order they were recorded, so a single
  // comparison covers accounts, sides, amounts and the absence of further lines. COALESCE turns a
  // missing journal into an empty text, which then fails the comparison plainly.
  EXPECT_EQ(q_text(b.t, "SELECT COALESCE(GROUP_CONCAT(x, ' | '), '') FROM (SELECT e.account_code || ' ' || e.debit || ' ' "
                        "|| e.credit AS x FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = "
                        "'TAX_CLOSE' AND j.transaction_date = '2026-03-31' ORDER BY e.record_id)"),
            "698 246.00 0.00 | 4418 0.00 246.00");
  // With the tax in the books the estimate gives way to the posted amount instead of being added
  // to it: the net result is 33190.50 − 246.00 = 32944.50, so the tax is taken off once.
  const Json after = pnl();
  EXPECT_EQ(after["incomeTax"], "246.00");
  EXPECT_EQ(after["incomeTaxEstimated"], false);
  EXPECT_EQ(after["netResult"], "32944.50");
  // The return computed again declares the same figure.
  EXPECT_EQ(b.d100(1, 2026).value["sumaDatorata"], "246");
}

// For a company on profit tax the base is revenue less expenses, 10000 − 4000 = 6000. In the
// fourth quarter the row still shows the base and the rate, but the amounts due are 0 and
// applicable is false, because that quarter is settled through the annual return.
TEST(TaxD100Compute, ProfitCompanyQuarterRowsAndTheFourthQuarter) {
  Books b("profit");
  b.ledger("704", "0", "10000", "2026-11-05");
  b.ledger("628", "4000", "0", "2026-11-06");
  auto r = b.d100(4, 2026, "7");
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(compact(r.value),
            R"J({"applicable":false,"note":"Trimestrul IV nu se declară prin D100 pentru impozitul pe profit — se )J"
            R"J(regularizează prin D101 (termen 25 iunie anul următor pentru exercițiile 2021-2025, ulterior 25 martie).",)J"
            R"J("codOblig":"2","label":"Impozit pe profit (se regularizează prin D101)","base":"6000","ratePct":"16",)J"
            R"J("sumaDatorata":"0","priorPayments":"7","sumaDePlata":"0","scadenta":"—","dividendObligations":[]})J");
  // An August entry belongs to the third quarter and the November ones stay out of it: 16 % of
  // 10000 is 1600. The prior payments of 2000 exceed that, and the amount to pay stops at 0
  // instead of going negative.
  b.ledger("704", "0", "10000", "2026-08-05");
  r = b.d100(3, 2026, "2000");
  EXPECT_EQ(r.value["sumaDatorata"], "1600");
  EXPECT_EQ(r.value["sumaDePlata"], "0");
  EXPECT_EQ(r.value["scadenta"], "25.10.2026");
  // "Micro" in another case is the profit regime.
  b.bb.ok("update_company", {{"id", b.co}, {"input", {{"taxRegime", "Micro"}}}});
  // Code 2 is the row of the profit tax and code 5 that of the micro-enterprise tax, so the code
  // alone tells which regime was applied.
  EXPECT_EQ(b.d100(3, 2026).value["codOblig"], "2");
}

// An amount in local notation, a text that is no number and a negative amount are each refused
// with their own message; nothing is quietly read as 0 except a blank.
TEST(TaxD100Compute, RefusalsComeAfterTheCompany) {
  Books b;
  struct Case {
    std::string prior, reply;
  } cases[] = {
      {"1.234,56", validation("Plăți anterioare invalide — folosiți formatul 1234.56.")},
      {"abc", validation("Plăți anterioare invalide — folosiți formatul 1234.56.")},
      {"-1", validation("Plățile anterioare nu pot fi negative.")},
  };
  for (const auto& c : cases) EXPECT_EQ(compact(b.d100(1, 2026, c.prior).value), c.reply) << c.prior;
  // Two spaces count as no prior payments, unlike "abc", which is refused.
  EXPECT_EQ(b.d100(1, 2026, "  ").value["priorPayments"], "0");
  // Two things are wrong with this call, the company and the negative payment. The answer is about
  // the company, which fixes the order of the checks.
  auto r = b.t.call("compute_d100", {{"companyId", "nope"}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-03-31"},
                                     {"quarter", 1}, {"year", 2026}, {"priorPayments", "-1"}});
  EXPECT_EQ(compact(r.value), kNotFound);
}

// An obligation belongs to the quarter its deadline falls in, not to the one of the payment. The
// taxes on dividends paid in March are due on 25 April and so appear in the second quarter. Those
// of resident persons are summed into one row: 160.00 + 80.08 = 240.08 with a count of 2.
TEST(TaxD100Compute, DividendTaxesFallDueInTheQuarter) {
  Books b;
  // 16 % of a 2026 distribution, 10 % of a 2025 one.
  b.dividend("2026-02-01", "2026-03-10", "1000.00", true, "PF");  // 160.00
  b.dividend("2026-02-01", "2026-03-20", "500.50", true, "PF");   // 80.08
  b.dividend("2026-02-01", "2026-03-21", "500.00", true, "PJ");   // 80.00
  b.dividend("2026-02-01", "2026-03-22", "100.00", true, "PJ", true);  // exempt: nowhere
  // Paid in May and due on 25 June, so still in the second quarter, but in a row of its own under
  // code 631 although the beneficiary is a company.
  b.dividend("2026-02-01", "2026-05-02", "300.00", false, "PJ");  // a non-resident: 48.00
  // The missing payment date makes the tax fall due in the January after the distribution. It is
  // therefore absent from the second quarter and is the first obligation of the first one.
  b.dividend("2025-06-01", "", "120.00", true, "PF");             // unpaid 2025: 12.00 due in January 2026
  auto r = b.d100(2, 2026);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(compact(r.value["dividendObligations"]),
            R"J([{"codOblig":"604","label":"Impozit pe veniturile din dividende distribuite persoanelor fizice (art. 97 C.fisc.)",)J"
            R"J("amount":"240.08","deadline":"25.04.2026","count":2},)J"
            R"J({"codOblig":"150","label":"Impozit pe dividende distribuite persoanelor juridice (art. 43 C.fisc.)",)J"
            R"J("amount":"80.00","deadline":"25.04.2026","count":1},)J"
            R"J({"codOblig":"631","label":"Impozit dividende nerezidenți (D207)","amount":"48.00","deadline":"25.06.2026","count":1}])J");
  r = b.d100(1, 2026);
  EXPECT_EQ(compact(r.value["dividendObligations"][0]["deadline"]), "\"25.01.2026\"");
}

// ---- the annual sheet ----------------------------------------------------------------

TEST(TaxD101Sheet, CasesOfTheSheet) {
  // In order: the share of the profit that old losses may cover, the sponsorship limit as a share
  // of the turnover, the same limit as a share of the tax, and the tax rate. The values are given
  // by position, so swapping two of them would compile and only shift the results.
  const decl::D101Caps caps{support::Decimal::parse_or_zero("0.70"), support::Decimal::parse_or_zero("0.0075"),
                            support::Decimal::parse_or_zero("0.20"), support::Decimal::parse_or_zero("0.16")};
  auto d = [](const char* s) { return support::Decimal::parse_or_zero(s); };
  // The first two cases carry the same amounts with and without decimals and expect identical
  // sheets. In them the fiscal result is 100000 − 1000 − 2000 + 3000 = 100000, the tax 16 % of
  // 95000 = 15200, and the sponsorship limit the smaller of 3750 (turnover) and 3040 (tax).
  struct Case {
    const char *acc, *ntr, *fd, *nde, *loss, *spons, *turnover, *antic;
    std::string want;  // keys of the answer, compact
  } cases[] = {
      {"100000.00", "1000.00", "2000.00", "3000.00", "5000.00", "400.00", "500000.00", "1500.00",
       R"J({"accountingResult":"100000.00","nonTaxableRevenue":"1000.00","fiscalDeductions":"2000.00","nonDeductibleExpenses":"3000.00",)J"
       R"J("fiscalResult":"100000.00","priorLoss":"5000.00","lossUsed":"5000.00","lossRemaining":"0.00","taxableProfit":"95000.00",)J"
       R"J("tax16":"15200.00","sponsorshipCap":"3040.00","sponsorshipCredit":"400.00","taxAfterCredits":"14800.00",)J"
       R"J("anticipatedPayments":"1500.00","balanceDue":"13300.00","balanceRecoverable":"0.00"})J"},
      {"100000", "1000", "2000", "3000", "5000", "400", "500000", "1500",
       R"J({"accountingResult":"100000.00","nonTaxableRevenue":"1000.00","fiscalDeductions":"2000.00","nonDeductibleExpenses":"3000.00",)J"
       R"J("fiscalResult":"100000.00","priorLoss":"5000.00","lossUsed":"5000.00","lossRemaining":"0.00","taxableProfit":"95000.00",)J"
       R"J("tax16":"15200.00","sponsorshipCap":"3040.00","sponsorshipCredit":"400.00","taxAfterCredits":"14800.00",)J"
       R"J("anticipatedPayments":"1500.00","balanceDue":"13300.00","balanceRecoverable":"0.00"})J"},
      {"100.01", "0", "0", "0", "80", "0", "0", "0",
       R"J({"accountingResult":"100.01","nonTaxableRevenue":"0.00","fiscalDeductions":"0.00","nonDeductibleExpenses":"0.00",)J"
       R"J("fiscalResult":"100.01","priorLoss":"80.00","lossUsed":"70.01","lossRemaining":"9.99","taxableProfit":"30.00",)J"
       R"J("tax16":"4.80","sponsorshipCap":"0.00","sponsorshipCredit":"0.00","taxAfterCredits":"4.80",)J"
       R"J("anticipatedPayments":"0.00","balanceDue":"4.80","balanceRecoverable":"0.00"})J"},
      {"-10000", "0", "0", "0", "5000", "100", "1000", "0",
       R"J({"accountingResult":"-10000.00","nonTaxableRevenue":"0.00","fiscalDeductions":"0.00","nonDeductibleExpenses":"0.00",)J"
       R"J("fiscalResult":"-10000.00","priorLoss":"5000.00","lossUsed":"0.00","lossRemaining":"5000.00","taxableProfit":"0.00",)J"
       R"J("tax16":"0.00","sponsorshipCap":"0.00","sponsorshipCredit":"0.00","taxAfterCredits":"0.00",)J"
       R"J("anticipatedPayments":"0.00","balanceDue":"0.00","balanceRecoverable":"0.00"})J"},
  };
  // In the third case 70 % of 100.01 is 70.007, so 70.01 of the loss of 80 is used and 9.99
  // carried on; the taxable profit is 30.00 and the tax 4.80. In the fourth the year itself ends
  // in a loss, so the old loss stays whole, and without tax there is no sponsorship credit.
  for (const auto& c : cases) {
    // Filled by position: the columns of the case must stay in the order of the input's fields,
    // since all eight have the same type.
    decl::D101Input in{d(c.acc), d(c.ntr), d(c.fd), d(c.nde), d(c.loss), d(c.spons), d(c.turnover), d(c.antic)};
    EXPECT_EQ(compact(decl::compute_d101_sheet(in, caps)), c.want) << c.acc;
  }
  // Single figures of the edge cases.
  struct Fig {
    const char *acc, *loss, *spons, *turnover, *antic, *key, *want;
  } figs[] = {
      {"10000", "50000", "0", "0", "0", "lossUsed", "7000.00"},
      {"10000", "50000", "0", "0", "0", "lossRemaining", "43000.00"},
      {"10000", "50000", "0", "0", "0", "tax16", "480.00"},
      {"10000", "0", "5000", "1000000", "0", "sponsorshipCap", "320.00"},
      {"100000", "0", "5000", "100000", "0", "sponsorshipCap", "750.00"},
      {"10000", "0", "0", "0", "5000", "balanceRecoverable", "3400.00"},
      {"333.3125", "0", "0", "333.33", "0", "sponsorshipCap", "2.50"},
      {"10000", "0.004", "0", "0", "0", "priorLoss", "0.00"},
      {"10000", "0.004", "0", "0", "0", "taxableProfit", "10000.00"},
      {"10000", "0", "0", "0", "0.005", "anticipatedPayments", "0.01"},
      {"0", "0", "0", "-1000", "0", "sponsorshipCap", "-7.50"},
      {"0", "0", "0", "0", "-5", "balanceDue", "5.00"},
  };
  // The small amounts pin the rounding to two decimals: a loss of 0.004 vanishes, a payment of
  // 0.005 becomes 0.01, and 0.75 % of 333.33 = 2.499975 becomes 2.50. The negative ones are
  // carried through as they are: a turnover of −1000 gives a limit of −7.50, and a payment of −5 a
  // balance of 5.00.
  for (const auto& f : figs) {
    // The three adjustments between the accounting and the fiscal result are left at their
    // defaults, so the fiscal result equals the first column.
    decl::D101Input in{d(f.acc), {}, {}, {}, d(f.loss), d(f.spons), d(f.turnover), d(f.antic)};
    EXPECT_EQ(decl::compute_d101_sheet(in, caps)[f.key], f.want) << f.acc << " " << f.key;
  }
}

TEST(TaxD101Compute, TheLedgerGivesTheResultAndTheTurnover) {
  Books b("profit");
  b.ledger("704", "0", "100000", "2025-05-05");
  // The accounting result of 5 and the turnover of 1 sent by the caller are overridden by the
  // ledger's 100000. The limit proves it for the turnover: 0.75 % of 100000 is 750, whereas a
  // turnover of 1 would allow about a ban. The balance is 16000 − 750 − 500 = 14750.
  auto r = b.t.call("compute_d101", {{"companyId", b.co}, {"periodFrom", "2025-01-01"}, {"periodTo", "2025-12-31"},
                                     {"input", {{"accountingResult", "5"}, {"turnover", 1}, {"sponsorship", "1000"},
                                                {"anticipatedPayments", 500}}}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["accountingResult"], "100000.00");
  EXPECT_EQ(r.value["sponsorshipCap"], "750.00");
  EXPECT_EQ(r.value["balanceDue"], "14750.00");
  // The non-taxable revenue is subtracted, so its minus sign makes it add up with the
  // non-deductible expenses to about 1.4 × 10^29. The reply must be a refusal, not an exception or
  // a wrong figure.
  r = b.t.call("compute_d101", {{"companyId", b.co}, {"periodFrom", "2025-01-01"}, {"periodTo", "2025-12-31"},
                                {"input", {{"nonTaxableRevenue", "-70000000000000000000000000000"},
                                           {"nonDeductibleExpenses", "70000000000000000000000000000"}}}});
  EXPECT_EQ(compact(r.value), validation("Valorile introduse sunt prea mari pentru calcul."));
  r = b.t.call("compute_d101", {{"companyId", "nope"}, {"periodFrom", "2025-01-01"}, {"periodTo", "2025-12-31"}, {"input", Json::object()}});
  EXPECT_EQ(compact(r.value), kNotFound);
}

// ---- the documents against their golden files -----------------------------------------

namespace {

// The three obligations mix the shapes a caller may send: amounts as text and as numbers, a
// fraction to be rounded, and fields left out, the last one having only sumaRest and cota. The
// name holds an ampersand and angle brackets, so the golden file also covers XML escaping. The
// negative-amount test alters the third obligation by its index, so the order matters.
Json d100_header() {
  return {{"luna", 3}, {"an", 2026}, {"dAnulare", 0}, {"cui", "19"}, {"den", "Alfa & Fiii <Nord> SRL"},
          {"adresa", "Str. Unirii 1, Cluj-Napoca, Cluj"}, {"telefon", "0264000000"}, {"fax", ""},
          {"email", "office@alfa.ro"}, {"numeDeclar", "Popescu"}, {"prenumeDeclar", "Ana"}, {"functieDeclar", "Administrator"},
          {"obligatii", {{{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", "25.04.2026"}, {"nrEvid", 0},
                          {"sumaDat", "2483"}, {"sumaPlata", 2382.5}, {"sumaRedu", "1000"}},
                         {{"codOblig", 604}, {"codBugetar", "5503XXXXXX"}, {"scadenta", "25.04.2026"}, {"nrEvid", 0},
                          {"sumaDat", "150.15"}, {"sumaPlata", "150.15"}},
                         {{"codOblig", 103}, {"codBugetar", "20030101"}, {"scadenta", "25.04.2026"}, {"nrEvid", 1234},
                          {"sumaRest", "9"}, {"cota", 3}}}}};
}

// Only the year and the dates built from it change with the argument; the amounts, the due date
// and the rest stay fixed. Differences between the yearly golden files thus come from how the
// writer treats the year. The quotes in the name test escaping inside an attribute.
Json d101_header(int year) {
  Json h = {{"lunaI", 1}, {"luna", 12}, {"an", year}, {"anI", year}, {"dRec", 1}, {"dAnulare", 0}, {"dSucc", 0},
            {"dAlte", 0}, {"dReglem", 0}, {"dataI", "01.01." + std::to_string(year)},
            {"dataS", "31.12." + std::to_string(year)}, {"codObligatie", "102"}, {"scadenta", "250626"},
            {"codBug", "20030101"}, {"nrEvid", "0"}, {"totalPlataA", 13300}, {"cif", "19"}, {"caen", "0000"},
            {"denumire", "Alfa \"Nord\" SRL"}, {"adresa", "Str. Unirii 1, Cluj-Napoca, Cluj"}, {"fax", ""},
            {"email", "office@alfa.ro"}, {"numeDeclar", "Popescu"}, {"prenumeDeclar", "Ana"},
            {"functieDeclar", "Administrator"}, {"p7", 100000}, {"p3", 0}, {"p10", 15200}, {"p14", 13300}};
  return h;
}

}  // namespace

TEST(TaxDeclDocuments, WritersMatchTheGoldenFiles) {
  TestApp t;
  // The lowest-looking rights are used deliberately for the previews: they return the document as
  // text and take no destination path.
  t.sign_in("viewer");
  const Json d700 = {{"bifaB", true}, {"bifaB8", true}, {"bifa8b", 1}, {"bifaF", true}, {"numeDecl", "Popescu"},
                     {"prenDecl", "Ana"}, {"funcDecl", "Administrator"},
                     {"sectA", {{"cui", "19"}, {"den", "Alfa & Fiii \"Nord\" SRL"}, {"adresa", "x"}, {"judetCod", "CJ"},
                                {"formaJuridica", "SRL"}, {"reprNume", "Popescu"}, {"reprPrenume", "Ana"},
                                {"reprFunctie", "Administrator"}}}};
  // One obligation is corrected upwards and the other down to 0, so the golden file shows how a
  // corrected amount of zero is written.
  const Json d710 = {{"header", {{"cui", "19"}, {"den", "Alfa SRL"}, {"adresa", "Str. Unirii 1, Cluj-Napoca, Cluj"}, {"luna", 3},
                                 {"an", 2026}, {"dAnulare", 0}, {"rectificativa", true}, {"telefon", "0264000000"},
                                 {"numeDeclar", "Popescu"}, {"prenumeDeclar", "Ana"}, {"functieDeclar", "Administrator"}}},
                     {"obligations", {{{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", "25.04.2026"}, {"nrEvid", 0},
                                       {"sumaDatI", "2483"}, {"sumaDatC", "2600.50"}, {"sumaPlataC", 2600}},
                                      {{"codOblig", 604}, {"codBugetar", "5503XXXXXX"}, {"scadenta", "25.05.2026"}, {"nrEvid", 1234},
                                       {"sumaDatI", 150}, {"sumaDatC", 0}, {"cota", 3}}}}};
  struct Case {
    const char* command;
    const char* key;
    Json header;
    const char* golden;
  } cases[] = {
      {"preview_d100_xml", "header", d100_header(), "d100_2026_03.xml"},
      {"preview_d101_xml", "header", d101_header(2025), "d101_2025.xml"},
      {"preview_d101_xml", "header", d101_header(2023), "d101_2023.xml"},
      {"preview_d101_xml", "header", d101_header(2021), "d101_2021.xml"},
      {"preview_d700_xml", "input", d700, "d700_section_a_b8.xml"},
      {"preview_d710_xml", "input", d710, "d710_2026_03.xml"},
  };
  // The key differs by command: the D100 and D101 previews take their data under "header", those
  // of D700 and D710 under "input".
  for (const auto& c : cases) {
    const auto r = t.call(c.command, {{c.key, c.header}});
    ASSERT_TRUE(r.ok) << r.value;
    const fs::path g = fixtures() / c.golden;
    // With the variable set, the golden file is replaced by the reply just before the comparison,
    // which then holds by itself. Set it only to accept an intended change and read the resulting
    // diff; a run meant to check the writers must leave it unset. Binary mode keeps the line
    // endings exactly as the writer made them.
    if (std::getenv("TAVORIN_WRITE_GOLDEN")) std::ofstream(g, std::ios::binary) << r.value.get<std::string>();
    EXPECT_EQ(r.value.get<std::string>(), slurp(g)) << c.golden;
  }
}

// Every amount field of D100 and D710 is typed non-negative by the authority's
// schema: a refund is declared as a positive figure in its own field, so a
// negative one is refused instead of being written into a file ANAF rejects.
TEST(TaxDeclDocuments, NegativeAmountsAreRefusedNotWritten) {
  TestApp t;
  t.sign_in("viewer");
  // The common tail of the message. In front of it stand the attribute's name in the document, not
  // the key of the input, and the amount as it was sent.
  const std::string refusal =
      " este negativă, iar formularul primește în el numai sume pozitive: o sumă de restituit sau de dedus se trece "
      "pozitivă în câmpul ei.";
  struct Case {
    const char* field;
    const char* value;
    const char* shown;
  } cases[] = {{"sumaRest", "-9", "suma_rest (-9)"}, {"sumaPlata", "-0.6", "suma_plata (-0.6)"},
               {"sumaRedu", "-1000", "suma_redu (-1000)"}};
  for (const auto& c : cases) {
    // A fresh header for each case, so that a negative amount from one cannot cause the refusal of
    // the next.
    Json h = d100_header();
    // Replaces sumaRest, which this obligation has, and adds sumaPlata or sumaRedu, which it
    // lacks. The amount of −0.6 would round to −1 and is refused, with the message quoting −0.6
    // and not the rounded figure.
    h["obligatii"][2][c.field] = c.value;
    const auto r = t.call("preview_d100_xml", {{"header", h}});
    EXPECT_EQ(compact(r.value), validation(std::string("Suma din câmpul ") + c.shown + refusal)) << c.field;
  }
  // -0.4 rounds to 0, which the field takes.
  Json h = d100_header();
  // The sign is judged after rounding to whole lei, which is why −0.4 passes where −0.6 does not.
  h["obligatii"][2]["sumaRest"] = "-0.4";
  EXPECT_TRUE(t.call("preview_d100_xml", {{"header", h}}).ok);
  // The correction form follows the same rule on its own fields, here the corrected sumaRestC,
  // reported as suma_rest_C.
  const Json d710 = {{"header", {{"cui", "19"}, {"den", "Alfa SRL"}, {"adresa", "x"}, {"luna", 3}, {"an", 2026},
                                 {"dAnulare", 0}, {"numeDeclar", "Popescu"}, {"prenumeDeclar", "Ana"},
                                 {"functieDeclar", "Administrator"}}},
                     {"obligations", {{{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", "25.04.2026"},
                                       {"nrEvid", 0}, {"sumaDatC", "100"}, {"sumaRestC", "-5"}}}}};
  EXPECT_EQ(compact(t.call("preview_d710_xml", {{"input", d710}}).value),
            validation("Suma din câmpul suma_rest_C (-5)" + refusal));
}

// ---- exports -----------------------------------------------------------------------------

namespace {

fs::path fake_java() { return fs::path(test_paths::program).parent_path() / "tavorin_fake_duk"; }

// Lays out a validator kit in the app's directory and points the two settings at it. The jars hold
// only the word "jar", because the fake program is started in place of Java; the answer is chosen
// by the scenario file. Clearing duk_root is enough to make the validator unavailable again.
void install_kit(TestApp& t, const std::string& scenario) {
  const fs::path root = t.dir() / "kit";
  fs::create_directories(root / "duk" / "lib");
  std::ofstream(root / "duk" / "DUKIntegrator.jar") << "jar";
  for (const char* f : {"D100", "D101", "D700", "D710"}) std::ofstream(root / "duk" / "lib" / (std::string(f) + "Validator.jar")) << "jar";
  std::ofstream(root / "scenario") << scenario;
  db::put_setting(t.pool(), "duk_root", root.string());
  db::put_setting(t.pool(), "duk_java_path", fake_java().string());
}

// The declarant's three fields are blanked so that the names in the written file can only have
// come from the company's representative.
Json d100_params(const std::string& co, const fs::path& dest, int luna, int an, bool skip = false) {
  Json h = d100_header();
  h["luna"] = luna;
  h["an"] = an;
  h["numeDeclar"] = "";
  h["prenumeDeclar"] = "";
  h["functieDeclar"] = "";
  return {{"companyId", co}, {"header", h}, {"destPath", dest.string()}, {"skipDukOverride", skip}};
}

// Sorting by period in the inner query gives the joined text a fixed order, and the source shows
// which declaration set each lock.
std::string locks(TestApp& t) {
  return q_text(t, "SELECT group_concat(period || ' ' || source, ',') FROM (SELECT period, source FROM period_locks ORDER BY period)");
}

}  // namespace

// First come the refusals, each checked to leave no trace, then the accepted exports. The
// representative is added after the first refusal, so that the later ones are caused by the fault
// each of them names.
TEST(TaxDeclExport, D100FilesTheMonthAndLocksTheQuarter) {
  Books b;
  const fs::path dest = b.out / "d100.xml";
  // Nobody to sign: refused, nothing written or filed.
  auto r = b.t.call("export_d100_xml", {{"params", d100_params(b.co, dest, 12, 2025)}});
  EXPECT_EQ(compact(r.value), validation("Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei."));
  EXPECT_FALSE(fs::exists(dest));
  b.representative();
  // Unknown company, relative and upper-case paths, a month out of range: refused, nothing stored.
  EXPECT_EQ(compact(b.t.call("export_d100_xml", {{"params", d100_params("nope", dest, 12, 2025)}}).value), kNotFound);
  EXPECT_EQ(compact(b.t.call("export_d100_xml", {{"params", d100_params(b.co, "d100.xml", 12, 2025)}}).value),
            validation("Calea trebuie să fie absolută."));
  // The extension is compared with its case: .XML is refused although xml is on the list.
  EXPECT_EQ(compact(b.t.call("export_d100_xml", {{"params", d100_params(b.co, b.out / "d100.XML", 12, 2025)}}).value),
            validation("Extensie fișier nepermisă: .XML. Permise: csv, xlsx, xml, txt, zip."));
  EXPECT_EQ(compact(b.t.call("export_d100_xml", {{"params", d100_params(b.co, dest, 13, 2025)}}).value),
            validation("Luna 13 trebuie să fie între 1 și 12."));
  // Checked once for all the refusals above: no file at the destination and no filing, so a
  // refused export can simply be repeated.
  EXPECT_FALSE(fs::exists(dest));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);

  // No validator: written, filed as the month, the quarter locked; the company's representative signs.
  r = b.t.call("export_d100_xml", {{"params", d100_params(b.co, dest, 12, 2025)}});
  ASSERT_TRUE(r.ok) << r.value;
  // A validator that is not installed does not hold the export back. The reply keeps this apart
  // from a failed check: dukAvailable is false as well as dukPassed, and the list of issues is
  // empty.
  EXPECT_EQ(compact(r.value), R"J({"path":")J" + dest.string() + R"J(","written":true,"dukAvailable":false,"dukPassed":false,"issues":[]})J");
  EXPECT_NE(slurp(dest).find(R"J(nume_declar="Popescu" prenume_declar="Ana" functie_declar="Administrator")J"), std::string::npos);
  EXPECT_EQ(q_text(b.t, "SELECT kind || ' ' || period || ' ' || is_rectificative FROM declaration_filings"), "D100 2025-12 0");
  // The filing is one row for December, but the locks cover October to December, the quarter that
  // month closes.
  EXPECT_EQ(locks(b.t), "2025-10 declaration:D100,2025-11 declaration:D100,2025-12 declaration:D100");

  // A month that closes no quarter locks itself.
  r = b.t.call("export_d100_xml", {{"params", d100_params(b.co, b.out / "d100b.xml", 7, 2026)}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks WHERE period = '2026-07'"), 1);
  // Three months from the December return plus July, so the July export locked neither August nor
  // September.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 4);
}

TEST(TaxDeclExport, TheValidatorsThreeAnswers) {
  Books b;
  b.representative();
  const fs::path dest = b.out / "d100.xml";
  // Known content at the destination shows whether a rejected export touches an existing file.
  std::ofstream(dest) << "old";
  install_kit(b.t, "errors");
  auto r = b.t.call("export_d100_xml", {{"params", d100_params(b.co, dest, 3, 2026)}});
  ASSERT_TRUE(r.ok) << r.value;
  // A rejection is a successful reply with written false and an empty path, not an error, so a
  // caller has to look at written and not only at ok.
  EXPECT_EQ(r.value["written"], false);
  EXPECT_EQ(r.value["path"], "");
  EXPECT_EQ(r.value["dukAvailable"], true);
  EXPECT_EQ(slurp(dest), "old");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 0);
  // Overridden: written, filed, dukPassed false with the issues.
  r = b.t.call("export_d100_xml", {{"params", d100_params(b.co, dest, 3, 2026, true)}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["dukPassed"], false);
  EXPECT_FALSE(r.value["issues"].empty());
  EXPECT_NE(slurp(dest), "old");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 1);
  // A passing validator.
  std::ofstream(b.t.dir() / "kit" / "scenario") << "ok";
  r = b.t.call("export_d100_xml", {{"params", d100_params(b.co, dest, 3, 2026)}});
  EXPECT_EQ(r.value["dukPassed"], true);
  EXPECT_EQ(r.value["written"], true);
}

TEST(TaxDeclExport, D101FilesTheYearAndLocksItsMonths) {
  Books b("profit");
  b.representative();
  const fs::path dest = b.out / "d101_2025.xml";
  Json h = d101_header(2025);
  // Only the family name is blanked, so the Popescu found in the file was filled in from the
  // company's representative.
  h["numeDeclar"] = "";
  auto r = b.t.call("export_d101_xml", {{"params", {{"companyId", b.co}, {"header", h}, {"destPath", dest.string()},
                                                    {"isRectificative", true}}}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["written"], true);
  // The annual return is filed under the year's last month, and the final 1 is the rectificative
  // flag sent with the export.
  EXPECT_EQ(q_text(b.t, "SELECT kind || ' ' || period || ' ' || is_rectificative FROM declaration_filings"), "D101 2025-12 1");
  // All twelve months of the year are locked, not only the December under which the return is
  // filed.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks WHERE source = 'declaration:D101' AND period LIKE '2025-%'"), 12);
  EXPECT_NE(slurp(dest).find(R"J(nume_declar="Popescu")J"), std::string::npos);
  // Not rectificative when the key is left out; an unknown company stores nothing.
  r = b.t.call("export_d101_xml", {{"params", {{"companyId", "nope"}, {"header", h}, {"destPath", (b.out / "x.xml").string()}}}});
  EXPECT_EQ(compact(r.value), kNotFound);
  EXPECT_FALSE(fs::exists(b.out / "x.xml"));
  // Still the one filing from the successful export above.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 1);
}

// The parameters of these two commands carry an input and a destination but no company. Whatever
// the validator answers, and even when it is overridden, the tables of filings and locks must stay
// empty.
TEST(TaxDeclExport, D700AndD710AreWrittenButNeverFiled) {
  Books b;
  const Json d700 = {{"sectA", {{"cui", "19"}, {"den", "Alfa SRL"}, {"adresa", "x"}, {"judetCod", "CJ"}, {"formaJuridica", "SRL"},
                                {"reprNume", "Popescu"}, {"reprPrenume", "Ana"}, {"reprFunctie", "Administrator"}}}};
  const Json d710 = {{"header", {{"cui", "19"}, {"den", "Alfa SRL"}, {"adresa", "x"}, {"luna", 3}, {"an", 2026}, {"dAnulare", 0},
                                 {"numeDeclar", "Popescu"}, {"prenumeDeclar", "Ana"}, {"functieDeclar", "Administrator"}}},
                     {"obligations", {{{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", "25.04.2026"}, {"nrEvid", 0},
                                       {"sumaDatI", 1000}, {"sumaDatC", 1200}},
                                      {{"codOblig", 103}, {"codBugetar", "20030101"}, {"scadenta", "25.04.2026"}, {"nrEvid", 0},
                                       {"sumaDatI", 1000}, {"sumaDatC", 1200}}}}};
  // Next to the valid input stands one the writer refuses, used to show which check comes first.
  // The last field is a text to look for in the file; for D710 it is the control total 1000 + 1200
  // + 1000 + 1200 = 4400, the initial and corrected amounts of both obligations.
  struct Case {
    const char* command;
    Json input, refused;
    const char* root;
  } cases[] = {{"export_d700_xml", d700, Json::object(), "<D700 "},
               {"export_d710_xml", d710, {{"header", d710["header"]}, {"obligations", Json::array()}}, "totalPlata_A=\"4400\""}};
  for (const auto& c : cases) {
    const fs::path dest = b.out / (std::string(c.command) + ".xml");
    // The destination before the rules: a relative path even for an input the writer refuses.
    EXPECT_EQ(compact(b.t.call(c.command, {{"params", {{"input", c.refused}, {"destPath", "x.xml"}}}}).value),
              validation("Calea trebuie să fie absolută."));
    // Runs before the kit is installed, so the file is written without a validator and gives the
    // later rejection something to leave in place.
    auto r = b.t.call(c.command, {{"params", {{"input", c.input}, {"destPath", dest.string()}}}});
    ASSERT_TRUE(r.ok) << r.value;
    EXPECT_EQ(r.value["written"], true);
    EXPECT_EQ(r.value["dukAvailable"], false);
    EXPECT_NE(slurp(dest).find(c.root), std::string::npos) << c.command;
    // Rejected by the validator: the file stays as it was.
    install_kit(b.t, "errors");
    r = b.t.call(c.command, {{"params", {{"input", c.input}, {"destPath", dest.string()}}}});
    EXPECT_EQ(r.value["written"], false);
    EXPECT_NE(slurp(dest).find(c.root), std::string::npos);
    r = b.t.call(c.command, {{"params", {{"input", c.input}, {"destPath", dest.string()}, {"skipDukOverride", true}}}});
    EXPECT_EQ(r.value["written"], true);
    EXPECT_EQ(r.value["dukPassed"], false);
    // Takes the validator away again: the next form starts by expecting dukAvailable to be false.
    db::put_setting(b.t.pool(), "duk_root", "");
  }
  // Checked after both forms have gone through the plain, the rejected and the overridden export.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 0);
}
