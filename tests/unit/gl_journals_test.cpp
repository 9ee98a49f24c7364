// The journal of each document kind of the ledger generation as a pure
// function of the document's values: lines, sides, partners, tax fields.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ledger/gl_journals.h"

using namespace tavorin::ledger;
using tavorin::support::Decimal;

namespace {

// The parse result is dereferenced unchecked, so a text passed here must be a readable decimal.
Decimal d(const char* t) { return *Decimal::parse(t); }

// One line as text: account, debit, credit and whatever else it carries.
std::string line(const GlEntry& e) {
  // Debit and credit are both printed, the empty side as 0.00, so an amount posted on the wrong
  // side changes the text: 357.00/0.00 is a debit and 0.00/357.00 a credit.
  std::string s = std::to_string(e.record_id) + " " + e.account_code + " " + gl_amount_text(e.debit) + "/" +
                  gl_amount_text(e.credit);
  // Optional fields appear only when set, which makes an unexpected field fail a comparison just
  // as a missing one does. A code that is set but empty still prints "cui=" with nothing after it,
  // as the cases without a fiscal code expect.
  if (e.partner_cui) s += " cui=" + *e.partner_cui;
  if (e.customer_id) s += " cust=" + *e.customer_id;
  if (e.supplier_id) s += " sup=" + *e.supplier_id;
  // The pair 000 and 000000 counts as no tax and stays out of the text; if either part differs,
  // both are printed.
  if (e.tax_type != "000" || e.tax_code != "000000") s += " tax=" + e.tax_type + "/" + e.tax_code;
  if (e.tax_percentage) s += " pct=" + *e.tax_percentage;
  if (e.tax_base) s += " base=" + *e.tax_base;
  if (e.tax_amount) s += " amt=" + *e.tax_amount;
  if (e.amount_fx_foreign) s += " fx=" + gl_amount_text(*e.amount_fx_foreign);
  if (e.currency_code) s += " cur=" + *e.currency_code;
  return s;
}

// Entry order is kept, so the expected vectors below pin the sequence of lines and their record
// ids as well as their content.
std::vector<std::string> lines(const BuiltJournal& b) {
  std::vector<std::string> out;
  for (const auto& e : b.entries) out.push_back(line(e));
  return out;
}

// ensure_journal_balanced reports an imbalance by throwing, so passing quietly is the whole check.
void expect_balanced(const BuiltJournal& b) { EXPECT_NO_THROW(ensure_journal_balanced(b.entries, "x")); }

// The values fill SalesLineValues by position: category, rate, revenue kind, base, VAT. The rate
// stays text because "19" and "19.00" are expected to form different groups.
SalesLineValues sl(const char* cat, const char* rate, const char* kind, const char* base, const char* vat) {
  return {cat, rate, kind, d(base), d(vat)};
}

// Base document that the cases copy and change. Its date lies inside the cash VAT window used
// below, so a case that must fall outside it has to set its own date. The fiscal code RO111 shows
// up in the expected lines as customer 00111.
SalesInvoiceValues invoice(const char* number) {
  SalesInvoiceValues v;
  v.id = std::string("id-") + number;
  v.full_number = number;
  v.issue_date = "2025-03-10";
  v.contact_id = "k-1";
  v.status = "VALIDATED";
  v.contact_cui = "RO111";
  return v;
}

}  // namespace

TEST(SalesJournal, LinesOfEachKindOfInvoice) {
  CashVatSettings none;
  // Cash VAT is on from 1 to 31 March 2025. The cases around it show the end day still counts and
  // the day before the start does not.
  CashVatSettings cash{true, std::string("2025-03-01"), std::string("2025-03-31")};
  // One row holds the complete input of build_sales_journal together with the description and
  // lines it must give. The rows share no state, so a new one can be added anywhere in the table.
  struct Case {
    std::string name;
    SalesInvoiceValues inv;
    std::vector<SalesLineValues> lines;
    CashVatSettings cash;
    // The key is the rate times one hundred, so 1900 stands for 19.00 percent. The first amount
    // goes to 4427 and the second to 4428, as the row with 0.00 and 190.00 shows: it posts 190.00
    // on 4428 and has no 4427 line.
    CashVatSplitMap split;
    std::string description;
    std::vector<std::string> want;
  };
  auto credit = invoice("FCT-0008");
  // This reference is what turns the document into a credit note: the description changes to
  // "Storno factura", and the negative amounts are posted as positive ones on the opposite side.
  credit.storno_of_invoice_id = "id-FCT-0007";
  auto eur = invoice("E-1");
  eur.currency = "EUR";
  // With this rate a base of 100.00 becomes 497.47 and a VAT of 19.00 becomes 94.52 (94.5193
  // rounded), which gives the customer line of 591.99.
  eur.rate = d("4.9747");
  auto adv = invoice("AV-1");
  // An advance credits 419 instead of a revenue account, and that line then carries the partner
  // fields, which the 70x lines do not.
  adv.invoice_kind = "advance";
  auto storned = invoice("S-1");
  // The date is inside the cash VAT window and the line is category S, yet the status alone keeps
  // the VAT on 4427.
  storned.status = "STORNED";
  auto early = invoice("C-0");
  // One day before the window opens, so the VAT goes to 4427 even though cash VAT is switched on.
  early.issue_date = "2025-02-28";
  auto last = invoice("C-9");
  last.issue_date = "2025-03-31";
  auto no_cui = invoice("N-1");
  // Without a fiscal code the customer id is built from the contact id instead: k-1 becomes 04k1,
  // and the line has no cui field.
  no_cui.contact_cui.reset();
  // Lines are grouped by category, rate text and trimmed kind, and the groups come out sorted: E
  // before S before s, and "19" before "19.00". The two euro lines of 60.00 and 40.00 share one
  // group and so one revenue line. With a split, the VAT is posted once per rate key, beside the
  // first group: 95.00 on 4427 and 95.00 on 4428 cover the 114.00 and 76.00 of both groups, and
  // the service group gets no VAT line of its own.
  const std::vector<Case> cases = {
      {"two groups",
       invoice("FCT-0007"),
       {sl("S", "19.00", "goods", "100.00", "19.00"), sl("S", "19.00", "service", "200.00", "38.00")},
       none,
       {},
       "Factura FCT-0007",
       {"1 4111 357.00/0.00 cui=RO111 cust=00111", "2 707 0.00/100.00 tax=300/310309 pct=19.00 base=100.00 amt=19.00",
        "3 4427 0.00/19.00 tax=300/310309 pct=19.00", "4 704 0.00/200.00 tax=300/310309 pct=19.00 base=200.00 amt=38.00",
        "5 4427 0.00/38.00 tax=300/310309 pct=19.00"}},
      {"credit note",
       credit,
       {sl("S", "19.00", "goods", "-100.00", "-19.00"), sl("S", "19.00", "service", "-200.00", "-38.00")},
       none,
       {},
       "Storno factura FCT-0008",
       {"1 4111 0.00/357.00 cui=RO111 cust=00111",
        "2 707 100.00/0.00 tax=300/310309 pct=19.00 base=-100.00 amt=-19.00",
        "3 4427 19.00/0.00 tax=300/310309 pct=19.00",
        "4 704 200.00/0.00 tax=300/310309 pct=19.00 base=-200.00 amt=-38.00",
        "5 4427 38.00/0.00 tax=300/310309 pct=19.00"}},
      {"euro at its rate",
       eur,
       {sl("S", "19.00", "goods", "60.00", "11.40"), sl("S", "19.00", "goods", "40.00", "7.60")},
       none,
       {},
       "Factura E-1",
       {"1 4111 591.99/0.00 cui=RO111 cust=00111", "2 707 0.00/497.47 tax=300/310309 pct=19.00 base=497.47 amt=94.52",
        "3 4427 0.00/94.52 tax=300/310309 pct=19.00"}},
      {"advance",
       adv,
       {sl("S", "19", "goods", "1000.00", "190.00")},
       none,
       {},
       "Factura de avans AV-1",
       {"1 4111 1190.00/0.00 cui=RO111 cust=00111",
        "2 419 0.00/1000.00 cui=RO111 cust=00111 tax=300/310309 pct=19.00 base=1000.00 amt=190.00",
        "3 4427 0.00/190.00 tax=300/310309 pct=19.00"}},
      // Cod fiscal art. 282(3): under cash VAT an advance's VAT too is due once collected.
      {"advance under cash VAT",
       adv,
       {sl("S", "19", "goods", "1000.00", "190.00")},
       cash,
       {},
       "Factura de avans AV-1",
       {"1 4111 1190.00/0.00 cui=RO111 cust=00111",
        "2 419 0.00/1000.00 cui=RO111 cust=00111 tax=300/310309 pct=19.00 base=1000.00 amt=190.00",
        "3 4428 0.00/190.00 tax=300/310309 pct=19.00"}},
      {"cash VAT: S deferred, s and zero VAT not",
       invoice("C-1"),
       {sl("S", "19.00", "goods", "100.00", "19.00"), sl("s", "19.00", "goods", "100.00", "19.00"),
        sl("E", "0.00", "goods", "50.00", "0.00")},
       cash,
       {},
       "Factura C-1",
       {"1 4111 288.00/0.00 cui=RO111 cust=00111", "2 707 0.00/50.00 tax=300/310326 pct=0.00 base=50.00 amt=0.00",
        "3 707 0.00/100.00 tax=300/310309 pct=19.00 base=100.00 amt=19.00",
        "4 4428 0.00/19.00 tax=300/310309 pct=19.00",
        "5 707 0.00/100.00 tax=300/310309 pct=19.00 base=100.00 amt=19.00",
        "6 4427 0.00/19.00 tax=300/310309 pct=19.00"}},
      {"cash VAT window: before the start",
       early,
       {sl("S", "21.00", "product", "100.00", "21.00")},
       cash,
       {},
       "Factura C-0",
       {"1 4111 121.00/0.00 cui=RO111 cust=00111", "2 701 0.00/100.00 tax=300/310344 pct=21.00 base=100.00 amt=21.00",
        "3 4427 0.00/21.00 tax=300/310344 pct=21.00"}},
      {"cash VAT window: on the last day",
       last,
       {sl("S", "21.00", "product", "100.00", "21.00")},
       cash,
       {},
       "Factura C-9",
       {"1 4111 121.00/0.00 cui=RO111 cust=00111", "2 701 0.00/100.00 tax=300/310344 pct=21.00 base=100.00 amt=21.00",
        "3 4428 0.00/21.00 tax=300/310344 pct=21.00"}},
      {"storned invoice keeps its own amounts on 4427",
       storned,
       {sl("S", "19.00", "goods", "100.00", "19.00")},
       cash,
       {},
       "Factura S-1",
       {"1 4111 119.00/0.00 cui=RO111 cust=00111", "2 707 0.00/100.00 tax=300/310309 pct=19.00 base=100.00 amt=19.00",
        "3 4427 0.00/19.00 tax=300/310309 pct=19.00"}},
      {"rate texts and trimmed kinds make groups of their own",
       no_cui,
       {sl("S", "19", "service", "10.00", "1.90"), sl("S", "19.00", " service", "10.00", "1.90"),
        sl("S", "19.00", "reduction", "-5.00", "-0.95")},
       none,
       {},
       "Factura N-1",
       {"1 4111 17.85/0.00 cust=04k1", "2 704 0.00/10.00 tax=300/310309 pct=19.00 base=10.00 amt=1.90",
        "3 4427 0.00/1.90 tax=300/310309 pct=19.00", "4 704 0.00/10.00 tax=300/310309 pct=19.00 base=10.00 amt=1.90",
        "5 4427 0.00/1.90 tax=300/310309 pct=19.00", "6 709 5.00/0.00 tax=300/310309 pct=19.00 base=-5.00 amt=-0.95",
        "7 4427 0.95/0.00 tax=300/310309 pct=19.00"}},
      {"credit note with a split: posted once per rate key",
       credit,
       {sl("S", "19.00", "goods", "-600.00", "-114.00"), sl("S", "19.00", "service", "-400.00", "-76.00")},
       cash,
       {{1900, {d("95.00"), d("95.00")}}},
       "Storno factura FCT-0008",
       {"1 4111 0.00/1190.00 cui=RO111 cust=00111",
        "2 707 600.00/0.00 tax=300/310309 pct=19.00 base=-600.00 amt=-114.00",
        "3 4427 95.00/0.00 tax=300/310309 pct=19.00", "4 4428 95.00/0.00 tax=300/310309 pct=19.00",
        "5 704 400.00/0.00 tax=300/310309 pct=19.00 base=-400.00 amt=-76.00"}},
      {"credit note with a split of nothing exigible",
       credit,
       {sl("S", "19.00", "goods", "-1000.00", "-190.00")},
       cash,
       {{1900, {d("0.00"), d("190.00")}}},
       "Storno factura FCT-0008",
       {"1 4111 0.00/1190.00 cui=RO111 cust=00111",
        "2 707 1000.00/0.00 tax=300/310309 pct=19.00 base=-1000.00 amt=-190.00",
        "3 4428 190.00/0.00 tax=300/310309 pct=19.00"}},
  };
  for (const auto& c : cases) {
    auto b = build_sales_journal("co", c.inv, c.lines, c.cash, c.split);
    // An assertion that stops the test is needed here because the journal is dereferenced right
    // after it.
    ASSERT_TRUE(b) << c.name;
    EXPECT_EQ(lines(*b), c.want) << c.name;
    EXPECT_EQ(b->journal.description.value_or(""), c.description) << c.name;
    // Credit notes and advances share the source type and journal of ordinary invoices; they
    // differ in description and accounts only.
    EXPECT_EQ(b->journal.source_type, "INVOICE");
    EXPECT_EQ(b->journal.journal_id, "VANZARI");
    EXPECT_EQ(b->journal.transaction_id, c.inv.full_number);
    // Comparing the texts does not add up the two sides, so the balance is checked separately. In
    // the euro case 591.99 has to equal 497.47 plus 94.52.
    expect_balanced(*b);
  }
  // An invoice without lines gives no journal at all, not a journal without entries, so a caller
  // has to test the result before using it.
  EXPECT_FALSE(build_sales_journal("co", invoice("X"), {}, none, {}));
}

// Rounding of small foreign amounts: lei are fixed for a whole (category, rate) group and then
// shared out among its revenue kinds, so that the parts still add up to the customer line.
TEST(SalesJournal, ForeignCreditNoteOfManyLinesBalancesPerGroup) {
  // Line by line the VAT would round to 0.03 more than the sum of the groups.
  auto credit = invoice("FCT-9");
  credit.storno_of_invoice_id = "id-FCT-1";
  credit.currency = "EUR";
  credit.rate = d("4.9747");
  std::vector<SalesLineValues> ls;
  // Seven equal lines, four of goods and three of service, all in one (category, rate) group. The
  // total is -0.35 of base and -0.07 of VAT.
  for (int i = 0; i < 7; ++i) ls.push_back(sl("S", "19.00", i % 2 ? "service" : "goods", "-0.05", "-0.01"));
  auto b = build_sales_journal("co", credit, ls, {}, {});
  ASSERT_TRUE(b);
  expect_balanced(*b);
  // 0.35 at 4.9747 is 1.74 and 0.07 is 0.35, so the customer is credited with 2.09.
  EXPECT_EQ(line(b->entries[0]), "1 4111 0.00/2.09 cui=RO111 cust=00111");

  // The revenue kinds of one (category, rate) group share its lei, converted once.
  auto eur = invoice("E-3");
  eur.currency = "EUR";
  eur.rate = d("4.9747");
  // The bases add up to 3.00, or 14.92 lei, and the VAT to 0.30, or 1.49 lei, hence 16.41 on 4111.
  // The shares follow the rounded running total: 4.97, then 9.95 - 4.97 = 4.98, then 14.92 - 9.95
  // = 4.97. The VAT runs 0.50, 0.99, 1.49 and gives 0.50, 0.49, 0.50. Converting the kinds
  // separately would give 14.91 and 1.50 instead.
  auto k = build_sales_journal("co", eur,
                               {sl("S", "19.00", "goods", "1.00", "0.10"), sl("S", "19.00", "product", "1.00", "0.10"),
                                sl("S", "19.00", "service", "1.00", "0.10")},
                               {}, {});
  ASSERT_TRUE(k);
  EXPECT_EQ(lines(*k), (std::vector<std::string>{
                           "1 4111 16.41/0.00 cui=RO111 cust=00111",
                           "2 707 0.00/4.97 tax=300/310309 pct=19.00 base=4.97 amt=0.50",
                           "3 4427 0.00/0.50 tax=300/310309 pct=19.00",
                           "4 701 0.00/4.98 tax=300/310309 pct=19.00 base=4.98 amt=0.49",
                           "5 4427 0.00/0.49 tax=300/310309 pct=19.00",
                           "6 704 0.00/4.97 tax=300/310309 pct=19.00 base=4.97 amt=0.50",
                           "7 4427 0.00/0.50 tax=300/310309 pct=19.00"}));
}

// Both builders take the deducted advance as positive amounts and post its reversal themselves.
// The issued side works against 419 and 4111, the received side against 4091 and 401.
TEST(SettlementJournals, IssuedAndReceivedAdvancesReversed) {
  struct Case {
    std::string name;
    AdvanceSettlementValues s;
    std::vector<std::string> want;
  };
  // Filled by position, ending with base, VAT, VAT rate, currency and exchange rate. The exchange
  // rate is left empty for lei.
  AdvanceSettlementValues base{"set-1", "2025-03-20", "k-1", std::string("RO111"), d("1000.00"), d("190.00"),
                               d("19"), "RON", std::nullopt};
  auto no_vat = base;
  // With zero VAT the 4427 line is left out, while the tax fields on 419 remain and show amt=0.00.
  no_vat.vat = d("0.00");
  auto eur = base;
  eur.base = d("100.00");
  eur.vat = d("19.00");
  eur.currency = "EUR";
  // The conversion matches that of the euro sales invoice, 497.47 and 94.52, so the reversal takes
  // back exactly the lei the advance had posted.
  eur.rate = d("4.9747");
  // The sides mirror the advance invoice: 4111 is credited with the gross amount, 419 and 4427 are
  // debited. The amounts stay positive, but the tax base and tax amount on 419 turn negative, as
  // in base=-1000.00 for a debit of 1000.00.
  const std::vector<Case> cases = {
      {"deducted 1000 + 190",
       base,
       {"1 4111 0.00/1190.00 cui=RO111 cust=00111",
        "2 419 1000.00/0.00 cui=RO111 cust=00111 tax=300/310309 pct=19.00 base=-1000.00 amt=-190.00",
        "3 4427 190.00/0.00 tax=300/310309 pct=19.00"}},
      {"without VAT",
       no_vat,
       {"1 4111 0.00/1000.00 cui=RO111 cust=00111",
        "2 419 1000.00/0.00 cui=RO111 cust=00111 tax=300/310309 pct=19.00 base=-1000.00 amt=0.00"}},
      {"at the advance invoice's rate",
       eur,
       {"1 4111 0.00/591.99 cui=RO111 cust=00111",
        "2 419 497.47/0.00 cui=RO111 cust=00111 tax=300/310309 pct=19.00 base=-497.47 amt=-94.52",
        "3 4427 94.52/0.00 tax=300/310309 pct=19.00"}},
  };
  for (const auto& c : cases) {
    auto b = build_advance_storno_journal("co", c.s);
    ASSERT_TRUE(b) << c.name;
    EXPECT_EQ(lines(*b), c.want) << c.name;
    EXPECT_EQ(b->journal.description.value_or(""), "Storno avans regularizare set-1");
    EXPECT_EQ(b->journal.source_type, "ADVANCE_STORNO");
    // The journal carries the date of the settlement.
    EXPECT_EQ(b->journal.transaction_date, "2025-03-20");
    expect_balanced(*b);
  }
  auto zero = base;
  zero.base = d("0");
  zero.vat = d("0.00");
  // When base and VAT are both zero there is nothing to reverse, and no journal is returned.
  EXPECT_FALSE(build_advance_storno_journal("co", zero));

  struct RCase {
    std::string name;
    ReceivedAdvanceSettlementValues s;
    std::vector<std::string> want;
  };
  // Unlike the issued settlement this one has no contact id; the supplier is identified by the
  // issuer's fiscal code, RO222 giving 00222.
  ReceivedAdvanceSettlementValues r{"rs-1", "2025-03-21", "RO222", d("1000.00"), d("190.00"), d("19.00"),
                                    "RON", std::nullopt};
  auto r_exempt = r;
  r_exempt.vat = d("0.00");
  auto r_neg = r;
  // Negative amounts swap the sides instead of being posted with a minus: 4091 and 4426 are
  // debited with 100.00 and 19.00, and 401 is credited with 119.00.
  r_neg.base = d("-100.00");
  r_neg.vat = d("-19.00");
  auto r_blank = r;
  // An empty code makes the supplier id fall back to the settlement's own id, rs-1 giving 04rs1.
  // The partner code is still set, only empty.
  r_blank.issuer_cui = "";
  r_blank.vat = d("0.00");
  const std::vector<RCase> rcases = {
      {"deducted 1000 + 190",
       r,
       {"1 4091 0.00/1000.00 cui=RO222 sup=00222 tax=300/301101 pct=19.00 base=-1000.00 amt=-190.00",
        "2 4426 0.00/190.00 tax=300/301101 pct=19.00", "3 401 1190.00/0.00 cui=RO222 sup=00222"}},
      {"exempt advance", r_exempt,
       {"1 4091 0.00/1000.00 cui=RO222 sup=00222 tax=300/301101 pct=19.00 base=-1000.00 amt=0.00",
        "2 401 1000.00/0.00 cui=RO222 sup=00222"}},
      {"negative amounts", r_neg,
       {"1 4091 100.00/0.00 cui=RO222 sup=00222 tax=300/301101 pct=19.00 base=100.00 amt=19.00",
        "2 4426 19.00/0.00 tax=300/301101 pct=19.00", "3 401 0.00/119.00 cui=RO222 sup=00222"}},
      {"no fiscal code", r_blank,
       {"1 4091 0.00/1000.00 cui= sup=04rs1 tax=300/301101 pct=19.00 base=-1000.00 amt=0.00",
        "2 401 1000.00/0.00 cui= sup=04rs1"}},
  };
  for (const auto& c : rcases) {
    auto b = build_received_advance_storno_journal("co", c.s);
    ASSERT_TRUE(b) << c.name;
    EXPECT_EQ(lines(*b), c.want) << c.name;
    EXPECT_EQ(b->journal.description.value_or(""), "Storno avans primit regularizare rs-1");
    EXPECT_EQ(b->journal.source_type, "ADVANCE_RECV_STORNO");
    expect_balanced(*b);
  }
}

// Purchase lines are posted one after another in input order, and the supplier line on 401 comes
// last because it carries their sum.
TEST(PurchaseJournal, LinesOfEachKindOfReceivedInvoice) {
  struct Case {
    std::string name;
    ReceivedInvoiceValues inv;
    std::vector<PurchaseLineValues> lines;
    // Passed on as it is to the builder. When set, it moves the VAT of category S lines from 4426
    // to 4428; lines with s, K or AE keep 4426.
    bool cash_vat;
    std::string description;
    std::vector<std::string> want;
  };
  ReceivedInvoiceValues ri{"ri-1", "FA0012", "2025-03-05", "RO222", false, "RON", std::nullopt};
  auto adv = ri;
  // An advance is booked on 4091 with the partner fields, and its VAT stays on 4426 even though
  // the case passes the cash VAT flag.
  adv.is_advance = true;
  auto eur = ri;
  eur.currency = "EUR";
  eur.rate = d("4.9747");
  auto blank = ri;
  blank.issuer_cui = "";
  // For K the VAT is posted twice, as a debit on 4426 and a credit on 4427, so it cancels out and
  // the supplier is owed the base alone: 1000.00 plus 500.00 of AE gives 1500.00. A zero VAT still
  // gets its 4426 line here, unlike in the advance reversals. The supplier credit note keeps its
  // sides and posts negative amounts, where a sales credit note swaps the sides.
  const std::vector<Case> cases = {
      {"ordinary",
       ri,
       {{"S", d("19"), d("1000.00"), d("190.00")}},
       false,
       "Factura primită FA0012",
       {"1 607 1000.00/0.00 tax=300/301101 pct=19.00 base=1000.00 amt=190.00",
        "2 4426 190.00/0.00 tax=300/301101 pct=19.00", "3 401 0.00/1190.00 cui=RO222 sup=00222"}},
      {"cash VAT defers the standard VAT",
       ri,
       {{"S", d("19"), d("1000.00"), d("190.00")}, {"s", d("19"), d("100.00"), d("19.00")}},
       true,
       "Factura primită FA0012",
       {"1 607 1000.00/0.00 tax=300/301101 pct=19.00 base=1000.00 amt=190.00",
        "2 4428 190.00/0.00 tax=300/301101 pct=19.00",
        "3 607 100.00/0.00 tax=300/301101 pct=19.00 base=100.00 amt=19.00",
        "4 4426 19.00/0.00 tax=300/301101 pct=19.00", "5 401 0.00/1309.00 cui=RO222 sup=00222"}},
      {"intra-community acquisition and reverse charge",
       ri,
       {{"K", d("19"), d("1000.00"), d("190.00")}, {"AE", d("19"), d("500.00"), d("0.00")}},
       true,
       "Factura primită FA0012",
       {"1 607 1000.00/0.00 tax=300/300201 pct=19.00 base=1000.00 amt=190.00",
        "2 4426 190.00/0.00 tax=300/300201 pct=19.00", "3 4427 0.00/190.00 tax=300/300201 pct=19.00",
        "4 607 500.00/0.00 tax=300/300901 pct=19.00 base=500.00 amt=0.00",
        "5 4426 0.00/0.00 tax=300/300901 pct=19.00", "6 401 0.00/1500.00 cui=RO222 sup=00222"}},
      {"supplier credit note with K",
       ri,
       {{"K", d("19"), d("-1000.00"), d("-190.00")}},
       false,
       "Factura primită FA0012",
       {"1 607 -1000.00/0.00 tax=300/300201 pct=19.00 base=-1000.00 amt=-190.00",
        "2 4426 -190.00/0.00 tax=300/300201 pct=19.00", "3 4427 0.00/-190.00 tax=300/300201 pct=19.00",
        "4 401 0.00/-1000.00 cui=RO222 sup=00222"}},
      {"advance",
       adv,
       {{"S", d("19"), d("500.00"), d("95.00")}},
       true,
       "Factura de avans primită FA0012",
       {"1 4091 500.00/0.00 cui=RO222 sup=00222 tax=300/301101 pct=19.00 base=500.00 amt=95.00",
        "2 4426 95.00/0.00 tax=300/301101 pct=19.00", "3 401 0.00/595.00 cui=RO222 sup=00222"}},
      {"euro at its rate",
       eur,
       {{"S", d("19"), d("100.00"), d("19.00")}},
       false,
       "Factura primită FA0012",
       {"1 607 497.47/0.00 tax=300/301101 pct=19.00 base=497.47 amt=94.52",
        "2 4426 94.52/0.00 tax=300/301101 pct=19.00", "3 401 0.00/591.99 cui=RO222 sup=00222"}},
      {"no fiscal code",
       blank,
       {{"Z", d("0"), d("10.00"), d("0.00")}},
       false,
       "Factura primită FA0012",
       {"1 607 10.00/0.00 tax=300/308302 pct=0.00 base=10.00 amt=0.00", "2 4426 0.00/0.00 tax=300/308302 pct=0.00",
        "3 401 0.00/10.00 cui= sup=04ri1"}},
  };
  for (const auto& c : cases) {
    auto b = build_purchase_journal("co", c.inv, c.lines, c.cash_vat);
    ASSERT_TRUE(b) << c.name;
    EXPECT_EQ(lines(*b), c.want) << c.name;
    EXPECT_EQ(b->journal.description.value_or(""), c.description) << c.name;
    // The transaction is identified by the invoice's full number, not by its id ri-1.
    EXPECT_EQ(b->journal.transaction_id, "FA0012");
    EXPECT_EQ(b->journal.journal_id, "CUMPARARI");
    expect_balanced(*b);
  }
  // As with sales, an invoice without lines yields no journal.
  EXPECT_FALSE(build_purchase_journal("co", ri, {}, false));
}

TEST(CashVatSupplier, CodesComparedTrimmedUpperCasedWithoutRo) {
  const std::set<std::string> set = {"222", "RO 333"};
  // Blanks around the code, its letter case and the RO prefix do not matter, so " ro222 " finds
  // the stored 222.
  EXPECT_TRUE(is_cash_vat_supplier(set, " ro222 "));
  EXPECT_TRUE(is_cash_vat_supplier(set, "RO222"));
  // Only the outer blanks are trimmed. The one between RO and the digits stays part of the code,
  // and the lookup misses.
  EXPECT_FALSE(is_cash_vat_supplier(set, "RO 222"));
  EXPECT_FALSE(is_cash_vat_supplier({}, "222"));
}

// A payment has two values in lei: what it settles of the invoice at the carrying rate, and what
// reaches the bank. Their difference is what the payment journal books as exchange gain or loss.
TEST(PaymentValues, SettledAndBankValueInLei) {
  struct Case {
    std::string name;
    const char *amount, *total, *prior;
    // The invoice's rate and the rate on the day of payment. With no payment rate the bank value
    // uses the invoice's rate; with neither, the amount is already in lei.
    std::optional<Decimal> rate, pay_rate;
    const char* carrying;
    const char *settled, *bank;
  };
  // In the rounding case the invoice is worth 497.45 and the 90.00 still open 447.71, which leaves
  // 49.74 settled, while 10.00 converted directly is 49.75 at the bank. An overpayment is not cut
  // to the open 10.00: the full 30.00 settles 149.10.
  const std::vector<Case> cases = {
      {"lei", "100.00", "119.00", "0", std::nullopt, std::nullopt, "0", "100.00", "100.00"},
      {"rounding cent without a payment rate", "10.00", "100.00", "0", d("4.9745"), std::nullopt, "4.9745", "49.74",
       "49.75"},
      {"paid at a higher rate", "100.00", "100.00", "0", d("4.9"), d("5.0"), "4.9", "490.00", "500.00"},
      {"carried at the revaluation rate", "100.00", "100.00", "0", d("4.9"), d("5.0"), "5.1", "510.00", "500.00"},
      {"overpayment", "30.00", "100.00", "90.00", d("4.97"), std::nullopt, "4.97", "149.10", "149.10"},
  };
  for (const auto& c : cases) {
    const auto v = payment_values(d(c.amount), c.rate, c.pay_rate, d(c.total), d(c.prior), d(c.carrying));
    EXPECT_EQ(gl_amount_text(v.settled), c.settled) << c.name;
    EXPECT_EQ(gl_amount_text(v.bank), c.bank) << c.name;
  }
  // Payments that clear an invoice settle exactly its value at the carrying rate.
  Decimal settled, prior;
  // The three parts settle 165.65, 165.65 and 165.70.
  for (const char* a : {"33.33", "33.33", "33.34"}) {
    settled += payment_values(d(a), d("4.97"), std::nullopt, d("100.00"), prior, d("4.97")).settled;
    // Raised only after the call, because payment_values expects what was paid before the current
    // payment.
    prior += d(a);
  }
  EXPECT_EQ(gl_amount_text(settled), "497.00");
}

TEST(PaymentJournals, BankCashExchangeAndVatLines) {
  // The payment date carries a time of day, which the journal drops: the transaction date is
  // expected as 2025-03-31.
  PaymentJournalValues ron{"pay-1", "inv-1", "2025-03-31T12:00:00", "transfer", "RON", false, d("119.00"), "k-1",
                           std::string("RO111")};
  // The pair is the settled value followed by the bank value, in the order payment_values returns
  // them. As they are equal here, no exchange line follows; the empty list means no VAT to move.
  auto b = build_payment_journal("co", ron, {d("119.00"), d("119.00")}, {});
  EXPECT_EQ(lines(b), (std::vector<std::string>{"1 5121 119.00/0.00", "2 4111 0.00/119.00 cui=RO111 cust=00111"}));
  EXPECT_EQ(b.journal.journal_id, "BANCA");
  EXPECT_EQ(b.journal.journal_type, "PAYMENT");
  EXPECT_EQ(b.journal.transaction_date, "2025-03-31");
  EXPECT_EQ(b.journal.description.value_or(""), "Incasare factura inv-1");

  struct M {
    const char* method;
    bool foreign;
    // The method is compared without regard to case but is not trimmed, so " cash" with a leading
    // blank is taken for a bank payment.
    const char *journal, *account;
  } methods[] = {{"Numerar", false, "CASA", "5311"}, {"CASH", true, "CASA", "5314"},
                 {" cash", false, "BANCA", "5121"}, {"card", true, "BANCA", "5124"}};
  for (const auto& m : methods) {
    auto p = ron;
    p.method = m.method;
    // The currency code stays RON in these rows, so it is the flag that chooses between 5311 and
    // 5314, or 5121 and 5124.
    p.foreign = m.foreign;
    auto j = build_payment_journal("co", p, {d("1"), d("1")}, {});
    EXPECT_EQ(j.journal.journal_id, m.journal) << m.method;
    EXPECT_EQ(j.entries[0].account_code, m.account) << m.method;
  }

  PaymentJournalValues eur{"pay-2", "inv-2", "2025-03-10", "transfer", "EUR", true, d("10.00"), "k-1", std::nullopt};
  // Each pair is a rate and the VAT that has become due at it. 6.33 moves from 4428 to 4427, and
  // the pair with 0.00 adds no lines. The bank received 49.75 for a claim of 49.74, so 0.01 goes
  // to 765 as a gain.
  auto e = build_payment_journal("co", eur, {d("49.74"), d("49.75")},
                                 {{d("19.00"), d("6.33")}, {d("9.00"), d("0.00")}});
  EXPECT_EQ(lines(e), (std::vector<std::string>{"1 5124 49.75/0.00 fx=10.00 cur=EUR", "2 4111 0.00/49.74 cust=04k1",
                                                "3 765 0.00/0.01", "4 4428 6.33/0.00 tax=300/310309 pct=19.00",
                                                "5 4427 0.00/6.33 tax=300/310309 pct=19.00 amt=6.33"}));
  expect_balanced(e);
  // A claim carried at 510.00 that brings in only 500.00 leaves a loss of 10.00, debited to 665.
  auto loss = build_payment_journal("co", eur, {d("510.00"), d("500.00")}, {});
  EXPECT_EQ(line(loss.entries[2]), "3 665 10.00/0.00");

  PaymentJournalValues rp{"rp-1", "ri-1", "2025-03-12", "transfer", "RON", false, d("309.50"), "ri-1",
                          std::string("")};
  // Mirror of the customer payment: 401 is debited, the bank is credited, and the VAT moves from
  // 4428 to the deductible 4426.
  auto r = build_received_payment_journal("co", rp, {d("309.50"), d("309.50")}, {{d("19"), d("9.50")}});
  EXPECT_EQ(lines(r), (std::vector<std::string>{"1 401 309.50/0.00 cui= sup=04ri1", "2 5121 0.00/309.50",
                                                "3 4426 9.50/0.00 tax=300/301101 pct=19.00 amt=9.50",
                                                "4 4428 0.00/9.50 tax=300/301101 pct=19.00"}));
  EXPECT_EQ(r.journal.description.value_or(""), "Plata furnizor factura ri-1");
  EXPECT_EQ(r.journal.source_type, "RECEIVED_PAYMENT");
  // For a supplier the meaning of the difference turns round: clearing a debt of 510.00 with
  // 500.00 is a gain.
  auto rgain = build_received_payment_journal("co", rp, {d("510.00"), d("500.00")}, {});
  EXPECT_EQ(line(rgain.entries[2]), "3 765 0.00/10.00");
  // Paying 500.00 for a debt of 490.00 is the loss, again on 665.
  auto rloss = build_received_payment_journal("co", rp, {d("490.00"), d("500.00")}, {});
  EXPECT_EQ(line(rloss.entries[2]), "3 665 10.00/0.00");
}

