// The cash-VAT arithmetic in bani and the one rule for foreign VAT in lei.
#include <gtest/gtest.h>

#include <limits>

#include "ledger/cash_vat.h"
#include "ledger/fx_vat.h"

using namespace tavorin::ledger;
using tavorin::support::Decimal;

namespace {

// Dereferences the parse result unchecked, so pass only literals that Decimal::parse accepts; an
// empty optional here is undefined behaviour, not a failed expectation.
Decimal d(const char* s) { return *Decimal::parse(s); }

// Gives the rate as the optional the conversion functions take. It does not go through
// usable_rate, so a zero or negative literal would reach them unfiltered.
std::optional<Decimal> rate(const char* s) { return d(s); }

}  // namespace

// A key is the rate × 100 as an integer, so "19" and "19.00" meet under 1900. Ties go to the even
// neighbour: 18.995 is 1899.5 and gives 1900, while 18.985 is 1898.5 and gives 1898.
TEST(FxVat, RateKeysAndBaniRoundAsTheirRulesSay) {
  struct Case {
    const char* rate;
    std::int64_t key;
  } keys[] = {{"19", 1900},         {"19.00", 1900}, {"9", 900}, {"5.5", 550}, {"18.995", 1900},
              {"18.985", 1898},     {"0", 0},        {"-5", -500},
              {"99999999999999999999", 0}};  // × 100 leaves the 64-bit range
  for (const auto& c : keys) EXPECT_EQ(vat_rate_key(d(c.rate)), c.key) << c.rate;

  // Amounts break ties away from zero, unlike the rate keys: 12.345 is 1234.5 bani and gives 1235,
  // and its negative gives -1235. An amount too large for 64 bits gives 0 instead of wrapping.
  struct Bani {
    const char* ron;
    std::int64_t bani;
  } bani[] = {{"12.345", 1235}, {"-12.345", -1235}, {"0.005", 1}, {"0.004", 0}, {"1190", 119000},
              {"99999999999999999999", 0}};
  for (const auto& c : bani) EXPECT_EQ(to_bani(d(c.ron)), c.bani) << c.ron;
  EXPECT_EQ(from_bani(-1234).to_string(), "-12.34");
  EXPECT_EQ(from_bani(9500).to_string(), "95.00");
}

TEST(FxVat, CurrencyAndRateDecideWhetherAnAmountIsConverted) {
  // `ron` is the expected lei text, and `lacks` tells whether the document needs a rate it does
  // not have. The currency is matched without regard to case but is not trimmed: "rOn" stays as it
  // is, while " RON" counts as foreign and is multiplied.
  struct Case {
    const char* currency;
    std::optional<double> stored;
    const char* amount;
    const char* ron;
    bool lacks;
  } cases[] = {
      {"EUR", 4.9747, "119.00", "591.99", false}, {"EUR", 4.9763, "19.00", "94.55", false},
      {"RON", 4.9747, "119.00", "119.00", false}, {"rOn", std::nullopt, "1", "1", false},
      {" RON", 4.9747, "1", "4.97", false},       {"EUR", std::nullopt, "19.00", "19.00", true},
      {"EUR", 0.0, "19.00", "19.00", true},       {"EUR", -4.9, "19.00", "19.00", true},
      {"EUR", std::numeric_limits<double>::quiet_NaN(), "19.00", "19.00", true},
  };
  for (const auto& c : cases) {
    // A zero, negative or NaN rate must behave like a missing one: the amount comes back
    // unconverted and lacks_usable_rate reports it. Callers need that second check, since the
    // returned 19.00 alone does not show that it is still in EUR.
    const auto r = usable_rate(c.stored);
    EXPECT_EQ(amount_in_ron(d(c.amount), c.currency, r).to_string(), c.ron) << c.currency << " " << c.amount;
    EXPECT_EQ(lacks_usable_rate(c.currency, r), c.lacks) << c.currency;
  }
  EXPECT_EQ(usable_rate(4.9747)->to_string(), "4.9747");
}

TEST(FxVat, AGroupIsConvertedOnceNotLineByLine) {
  // Three lines of 0.10 VAT at 4.9747: line by line 0.50 × 3 = 1.50, the
  // group once 0.30 × 4.9747 = 1.49241 → 1.49.
  std::vector<VatGroupLine> lines = {{"S", d("19"), d("0.53"), d("0.10")},
                                     {"S", d("19.00"), d("0.53"), d("0.10")},
                                     {"S", d("19"), d("0.53"), d("0.10")},
                                     {"S", d("9"), d("100"), d("9")},
                                     {"AE", d("19"), d("50"), d("0")}};
  const auto g = vat_groups_in_ron(lines, "EUR", rate("4.9747"));
  ASSERT_EQ(g.size(), 3u);
  // Groups iterate by rate key first and category second, although VatGroupKey names the category
  // first. The checks below walk the map in that order: S at 900, AE at 1900, S at 1900.
  auto it = g.begin();
  EXPECT_EQ(it->first, (VatGroupKey{"S", 900}));
  EXPECT_EQ(it->second.vat.to_string(), "44.77");  // 9 × 4.9747 = 44.7723
  ++it;
  EXPECT_EQ(it->first, (VatGroupKey{"AE", 1900}));  // same key: "AE" before "S"
  ++it;
  EXPECT_EQ(it->first, (VatGroupKey{"S", 1900}));
  EXPECT_EQ(it->second.rate.to_string(), "19");  // the first line's rate text
  EXPECT_EQ(it->second.lines, 3u);
  EXPECT_EQ(it->second.vat_doc.to_string(), "0.30");
  EXPECT_EQ(it->second.vat.to_string(), "1.49");
  EXPECT_EQ(it->second.base.to_string(), "7.91");  // 1.59 × 4.9747 = 7.909773

  // RON and a foreign document without a rate keep the exact sums.
  EXPECT_EQ(vat_groups_in_ron(lines, "RON", rate("4.9747")).rbegin()->second.vat.to_string(), "0.30");
  // rbegin() is the S group at 1900, the last in key order, so 0.30 is its unconverted sum of
  // three lines.
  EXPECT_EQ(vat_groups_in_ron(lines, "EUR", std::nullopt).rbegin()->second.vat.to_string(), "0.30");
}

// Each part is the rounded running total less the rounded running total before it. Rounding each
// part alone would give 0.50 three times, 0.01 more than the converted group, and a journal built
// from the parts would not match the whole.
TEST(FxVat, PartsOfAGroupAddUpToItsConvertedWhole) {
  const std::vector<Decimal> parts = {d("0.10"), d("0.10"), d("0.10")};
  const auto ron = split_in_ron(parts, "EUR", rate("4.9747"));
  ASSERT_EQ(ron.size(), 3u);
  EXPECT_EQ(ron[0].to_string(), "0.50");  // 0.497
  EXPECT_EQ(ron[1].to_string(), "0.49");  // 0.99494 → 0.99, less the 0.50 before
  EXPECT_EQ(ron[2].to_string(), "0.50");  // 1.49 − 0.99
  EXPECT_EQ((ron[0] + ron[1] + ron[2]).to_string(), "1.49");
  EXPECT_EQ(split_in_ron(parts, "RON", rate("4.9747")), parts);
}

TEST(CashVat, ProrateFollowsTheWorkedFigures) {
  // Amounts are bani, and a ProrateLine is rate key, base, VAT. Each result is the line's rounded
  // share of everything paid so far, less its share of what was paid before. For "39.67 second",
  // VAT is 1900 × 7934 / 11900 = 1267 less 1900 × 3967 / 11900 = 633, so 634. Both running totals
  // are held between 0 and the invoice total: "over the total" releases the remaining 19000 only,
  // and "negative paid before" counts -500 + 3967 = 3467. Lines that release nothing stay in the
  // result with zeros.
  struct Case {
    const char* name;
    std::int64_t total;
    std::vector<ProrateLine> lines;
    std::int64_t before, payment;
    std::vector<ProrateLine> want;
  } cases[] = {
      {"first half", 119000, {{1900, 100000, 19000}}, 0, 59500, {{1900, 50000, 9500}}},
      {"second half", 119000, {{1900, 100000, 19000}}, 59500, 59500, {{1900, 50000, 9500}}},
      {"beyond the total", 119000, {{1900, 100000, 19000}}, 119000, 59500, {{1900, 0, 0}}},
      {"over the total", 119000, {{1900, 100000, 19000}}, 100000, 59500, {{1900, 15966, 3034}}},
      {"39.67 first", 11900, {{1900, 10000, 1900}}, 0, 3967, {{1900, 3334, 633}}},
      {"39.67 second", 11900, {{1900, 10000, 1900}}, 3967, 3967, {{1900, 3333, 634}}},
      {"39.66 third", 11900, {{1900, 10000, 1900}}, 7934, 3966, {{1900, 3333, 633}}},
      {"two rates", 173500, {{900, 50000, 4500}, {1900, 100000, 19000}}, 0, 10000,
       {{900, 2882, 259}, {1900, 5764, 1095}}},
      {"zero payment", 11900, {{1900, 10000, 1900}}, 0, 0, {{1900, 0, 0}}},
      {"refund", 11900, {{1900, 10000, 1900}}, 3967, -3967, {{1900, 0, 0}}},
      {"empty invoice", 0, {{1900, 0, 0}}, 0, 100, {{1900, 0, 0}}},
      {"negative paid before", 11900, {{1900, 10000, 1900}}, -500, 3967, {{1900, 2913, 554}}},
      {"negative line", 11900, {{1900, -10000, -1900}}, 0, 3967, {{1900, 0, 0}}},
      // Products of bani far beyond 64 bits: 9e17 × 8e17.
      {"huge", 900000000000000000, {{1900, 100000000000000000, 800000000000000000}}, 0, 450000000000000000,
       {{1900, 50000000000000000, 400000000000000000}}},
  };
  for (const auto& c : cases) EXPECT_EQ(prorate_by_payments(c.total, c.lines, c.before, c.payment), c.want) << c.name;
}

TEST(CashVat, PaymentsThatPayTheTotalReleaseExactlyTheVat) {
  // Whatever the cut of the payments, their parts add up to each line.
  const std::vector<ProrateLine> lines = {{550, 12345, 679}, {900, 33333, 3000}, {1900, 77777, 14778}};
  // The total must be the sum of the bases and VAT above; with any other figure the last payment
  // would not bring each line to its full amount.
  const std::int64_t total = 12345 + 679 + 33333 + 3000 + 77777 + 14778;
  // Except for step 1, the last payment overshoots the total, so the cap is exercised too. With
  // total - 1 the second payment has a single ban left to share out.
  for (std::int64_t step : std::vector<std::int64_t>{1, 7, 333, 9999, total - 1}) {
    std::int64_t paid = 0, base = 0, vat = 0;
    while (paid < total) {
      for (const auto& p : prorate_by_payments(total, lines, paid, step)) {
        base += p.base;
        vat += p.vat;
      }
      paid += step;
    }
    // The differences telescope: each payment starts from the rounded total where the previous one
    // ended, so no rounding error builds up, even over 141912 payments of one ban.
    EXPECT_EQ(base, 12345 + 33333 + 77777) << step;
    EXPECT_EQ(vat, 679 + 3000 + 14778) << step;
  }
}

TEST(CashVat, BasisCountsCategoriesAsTheRegimeReadsThem) {
  const std::vector<CashVatLine> lines = {
      {std::string(" S "), d("19"), d("1000"), d("190")},  // trimmed: standard
      {std::string("s"), d("19"), d("100"), d("19")},      // lower case: not standard, in the total
      {std::string("K"), d("19"), d("200"), d("38")},      // base only
      {std::string("AE"), d("9"), d("300"), d("27")},      // base only
      {std::string("E"), d("0"), d("400"), d("0")},        // dilutes the shares
      {std::nullopt, d("19.00"), d("10"), d("1.90")},      // unreadable: standard, same key, first rate kept
      {std::string("S"), d("5.5"), d("100"), d("5.50")},
  };
  // Two results are built from the same lines: the gross total that payments are measured against,
  // and the VAT they can release. A K or AE line adds its base to the first, its stated VAT to
  // neither.
  const auto b = cash_vat_basis(lines, "RON", std::nullopt);
  // 1000+190 + 100+19 + 200 + 300 + 400 + 10+1.90 + 100+5.50
  EXPECT_EQ(b.gross_total, 232640);
  ASSERT_EQ(b.rates.size(), 2u);
  // Rates come out ordered by key, not in the order of the lines: 5.5 was the last line and is
  // first here.
  EXPECT_EQ(b.rates[0].key, 550);
  EXPECT_EQ(b.rates[1].key, 1900);
  EXPECT_EQ(b.rates[1].rate.to_string(), "19");
  EXPECT_EQ(b.rates[1].base, 101000);
  EXPECT_EQ(b.rates[1].vat, 19190);

  // A basis without a standard-rated line is empty even though its base is not zero, as no payment
  // can release VAT from it.
  EXPECT_TRUE(cash_vat_basis({{std::string("K"), d("19"), d("100"), d("19")}}, "RON", std::nullopt).empty());
  const auto by_rate = standard_vat_by_rate(lines, "RON", std::nullopt);
  EXPECT_EQ(by_rate.size(), 2u);
  EXPECT_EQ(by_rate.at(1900).to_string(), "191.90");
}

TEST(CashVat, SharesOfTheWorkedInvoices) {
  // The gross total is 11900 bani, which the three payments below add up to exactly.
  const auto one_rate = cash_vat_basis({{std::string("S"), d("19"), d("100.00"), d("19.00")}}, "RON", std::nullopt);
  std::vector<std::string> got;
  std::int64_t paid = 0;
  for (std::int64_t p : {3967, 3967, 3966}) {
    for (const auto& s : payment_vat_shares(one_rate, paid, p)) got.push_back(s.rate.to_string() + ":" + s.vat.to_string());
    // The running total has to advance after each payment; the middle share is 6.34 rather than
    // 6.33 because of what was paid before it.
    paid += p;
  }
  EXPECT_EQ(got, (std::vector<std::string>{"19:6.33", "19:6.34", "19:6.33"}));
  // A rate with nothing to release is left out here, whereas prorate_by_payments returns it with
  // zeros.
  EXPECT_TRUE(payment_vat_shares(one_rate, paid, 100).empty());  // nothing beyond the total

  const auto two = cash_vat_basis(
      {{std::string("S"), d("19"), d("1000.00"), d("190.00")}, {std::string("S"), d("9"), d("500.00"), d("45.00")}},
      "RON", std::nullopt);
  // 100.00 of 1735.00 releases 4500 × 10000 / 173500 = 259 bani at 9 % and 19000 × 10000 / 173500
  // = 1095 at 19 %.
  const auto s = payment_vat_shares(two, 0, 10000);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].rate.to_string() + ":" + s[0].vat.to_string(), "9:2.59");
  EXPECT_EQ(s[1].rate.to_string() + ":" + s[1].vat.to_string(), "19:10.95");
}

TEST(CashVat, AFullyPaidForeignInvoiceReleasesWhatItsJournalDeferred) {
  // Three EUR lines of 0.10 VAT: the journal defers 0.30 × 4.9747 = 1.49 on
  // 4428; paying the whole invoice in two parts must release 1.49, not 1.50.
  const std::vector<CashVatLine> lines(3, CashVatLine{std::string("S"), d("19"), d("0.53"), d("0.10")});
  const auto r = rate("4.9747");
  const auto b = cash_vat_basis(lines, "EUR", r);
  EXPECT_EQ(b.gross_total, to_bani(amount_in_ron(d("1.89"), "EUR", r)));  // 9.40 lei
  const std::int64_t first = to_bani(amount_in_ron(d("1.00"), "EUR", r));
  // Each payment is converted and rounded by itself: 4.97 and 4.43 lei, which here meet the 9.40
  // total exactly. The first releases 149 × 497 / 940 = 79 bani, the second the remaining 70.
  const std::int64_t second = to_bani(amount_in_ron(d("0.89"), "EUR", r));
  Decimal released;
  for (const auto& s : payment_vat_shares(b, 0, first)) released += s.vat;
  for (const auto& s : payment_vat_shares(b, first, second)) released += s.vat;
  EXPECT_EQ(released.to_string(), "1.49");
  EXPECT_EQ(standard_vat_by_rate(lines, "EUR", r).at(1900).to_string(), "1.49");
}

TEST(CashVat, CreditNoteSplitFollowsWhatWasPaid) {
  using M = std::map<std::int64_t, Decimal>;
  // Maps go from rate key to VAT in lei; `exigible` is what payments have released so far, and the
  // note's VAT is negative while the split is positive. The note uses up the VAT still deferred
  // first, and the rest falls on the exigible part: with 95.00 of 190.00 released, a note of 95.00
  // is wholly deferred and one of 190.00 splits evenly.
  struct Case {
    const char* name;
    M invoice, exigible, credit_note;
    std::vector<std::string> want;  // key:exigible/deferred
  } cases[] = {
      {"half paid, full note", {{1900, d("190.00")}}, {{1900, d("95.00")}}, {{1900, d("-190.00")}},
       {"1900:95.00/95.00"}},
      {"unpaid", {{1900, d("190.00")}}, {}, {{1900, d("-190.00")}}, {"1900:0/190.00"}},
      {"partial note after payment", {{1900, d("190.00")}}, {{1900, d("95.00")}}, {{1900, d("-95.00")}},
       {"1900:0/95.00"}},
      {"all paid", {{1900, d("190.00")}}, {{1900, d("190.00")}}, {{1900, d("-50.00")}}, {"1900:50.00/0"}},
      {"rate not on the invoice", {{1900, d("190.00")}}, {}, {{900, d("-9.00")}}, {}},
      {"zero note at a rate", {{1900, d("190.00")}}, {}, {{1900, d("0")}}, {}},
      {"zero invoice VAT", {{1900, d("0.00")}}, {}, {{1900, d("-5.00")}}, {}},
      {"overpaid invoice", {{1900, d("190.00")}}, {{1900, d("200.00")}}, {{1900, d("-10.00")}}, {"1900:10.00/0"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    // A rate is skipped when the invoice lacks it or when either side's VAT is zero. Where more
    // was released than the invoice holds, the deferred remainder counts as 0, not -10.00.
    for (const auto& [k, s] : split_credit_note_vat(c.invoice, c.exigible, c.credit_note))
      got.push_back(std::to_string(k) + ":" + s.exigible_vat.to_string() + "/" + s.deferred_vat.to_string());
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(CashVat, WhoAppliesTheRegime) {
  const CashVatSettings open{true, std::nullopt, std::nullopt};
  // Both ends of the window belong to it: 2025-03-01 and 2025-06-30 apply, the days on either side
  // do not. Absent bounds, as in `open`, leave it unlimited.
  const CashVatSettings window{true, std::string("2025-03-01"), std::string("2025-06-30")};
  const CashVatSettings off{false, std::nullopt, std::nullopt};
  // One sale with the settings it is judged by. A credit note or a STORNED invoice is outside the
  // regime even when the settings and the date would admit it.
  struct Sale {
    const CashVatSettings* s;
    const char* date;
    bool credit_note;
    const char* status;
    bool applies;
  } sales[] = {
      {&open, "2020-01-01", false, "VALIDATED", true},    {&window, "2025-02-28", false, "VALIDATED", false},
      {&window, "2025-03-01", false, "VALIDATED", true},  {&window, "2025-06-30", false, "VALIDATED", true},
      {&window, "2025-07-01", false, "VALIDATED", false}, {&open, "2025-03-05", true, "VALIDATED", false},
      {&open, "2025-03-05", false, "STORNED", false},     {&off, "2025-03-05", false, "VALIDATED", false},
  };
  for (const auto& c : sales)
    EXPECT_EQ(cash_vat_applies_to_sale(*c.s, c.date, c.credit_note, c.status), c.applies) << c.date << c.status;

  // The last two flags are an advance and a supplier under the regime. With neither set, the
  // buyer's own window decides by date.
  EXPECT_TRUE(cash_vat_applies_to_purchase(window, "2025-04-01", false, false));
  EXPECT_FALSE(cash_vat_applies_to_purchase(window, "2025-07-01", false, false));
  EXPECT_TRUE(cash_vat_applies_to_purchase(window, "2025-07-01", false, true));  // the supplier decides
  EXPECT_TRUE(cash_vat_applies_to_purchase(off, "2025-07-01", false, true));
  EXPECT_FALSE(cash_vat_applies_to_purchase(open, "2025-04-01", true, true));  // never an advance

  // The key drops spaces, case and the RO prefix, so the same company matches whichever way its
  // code was written.
  EXPECT_EQ(cash_vat_cui_key(" ro12345678 "), "12345678");
  EXPECT_EQ(cash_vat_cui_key("RO12345678"), cash_vat_cui_key("12345678"));
  // A missing category reads as standard. Trimming without changing case is why " S " is
  // standard-rated in the basis above and "s" is not.
  EXPECT_EQ(cash_vat_category(std::nullopt), "S");
  EXPECT_EQ(cash_vat_category(std::string(" S ")), "S");
  EXPECT_EQ(cash_vat_category(std::string("s")), "s");
}
