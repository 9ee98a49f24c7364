// The document-line rules: refusals in their order and with their exact
// texts, the rate-by-date rule, and the amounts with their kept decimals,
// including the VAT of a group of lines that is rounded once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "error/app_error.h"
#include "invoices/lines.h"

using namespace tavorin;
using invoicing::compute_document_totals;
using invoicing::CreateLineInput;
using invoicing::is_vat_rate_blocked;

namespace {

CreateLineInput line(double q, double p, double rate, std::string cat = "S", std::string name = "Articol") {
  CreateLineInput l;
  l.name = std::move(name);
  l.quantity = q;
  l.unit = "buc";
  l.unit_price = p;
  l.vat_rate = rate;
  l.vat_category = std::move(cat);
  return l;
}

std::string refusal(const std::vector<CreateLineInput>& lines, const std::string& date = "2026-01-10") {
  try {
    compute_document_totals(lines, date);
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Validation);
    return e.text();
  }
  return "accepted";
}

}  // namespace

TEST(DocumentLines, AmountsKeepTheDecimalsTheArithmeticGave) {
  struct Case {
    double q, p, rate;
    const char* cat;
    const char* date;
    const char* sub;
    const char* vat;
    const char* total;
  } cases[] = {
      {2, 25.5, 21, "S", "2026-01-10", "51.0", "10.71", "61.71"},
      {3, 33.333, 19, "S", "2025-07-31", "100.00", "19.00", "119.00"},
      {0, 25.5, 21, "S", "2026-01-10", "0", "0", "0"},
      {1, 100, 20.9995, "S", "2026-01-10", "100", "21.00", "121.00"},
      {2, 10, 21, "AE", "2026-01-10", "20", "0", "20"},
      {2, 10, 21, "E", "2026-01-10", "20", "0", "20"},
      {2, 10, 21, "s", "2026-01-10", "20", "0", "20"},
      {8, 0.125, 21, "S", "2026-01-10", "1.00", "0.21", "1.21"},
      {100, 12.345, 21, "S", "2026-01-10", "1234.50", "259.25", "1493.75"},
      // The amounts come from the stored (six-decimal) values: 0.0000005 is
      // stored as 0.000001, and a million of those make 1.00, not 0.50.
      {1000000, 0.0000005, 21, "S", "2026-01-10", "1.00", "0.21", "1.21"},
      {0.0000005, 1000000, 21, "S", "2026-01-10", "1.00", "0.21", "1.21"},
  };
  for (const auto& c : cases) {
    auto d = compute_document_totals({line(c.q, c.p, c.rate, c.cat)}, c.date);
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_EQ(d.lines[0].subtotal, c.sub) << c.q << " x " << c.p;
    EXPECT_EQ(d.lines[0].vat, c.vat) << c.q << " x " << c.p;
    EXPECT_EQ(d.lines[0].total, c.total) << c.q << " x " << c.p;
    EXPECT_EQ(d.subtotal, c.sub);
    EXPECT_EQ(d.vat, c.vat);
    EXPECT_EQ(d.total, c.total);
    EXPECT_EQ(d.lines[0].id.size(), 36u);
  }
}

TEST(DocumentLines, GroupVatIsRoundedOnceAndSpreadOverItsLines) {
  // Eight lines of 1.25 at 21 %: each line alone would round 0.2625 to 0.26
  // (2.08 in all) while the group's base 10.00 gives 2.10.
  std::vector<CreateLineInput> lines(8, line(1, 1.25, 21));
  auto d = compute_document_totals(lines, "2026-01-10");
  EXPECT_EQ(d.vat, "2.10");
  EXPECT_EQ(d.subtotal, "10.00");
  EXPECT_EQ(d.total, "12.10");
  support::Decimal sum;
  for (const auto& l : d.lines) {
    auto v = *support::Decimal::parse(l.vat);
    EXPECT_TRUE(l.vat == "0.26" || l.vat == "0.27") << l.vat;
    EXPECT_EQ(*support::Decimal::parse(l.total), *support::Decimal::parse(l.subtotal) + v);
    sum += v;
  }
  EXPECT_EQ(sum.to_string(), "2.10");
  // The largest remainders are all equal: the first lines take the cents.
  EXPECT_EQ(d.lines[0].vat, "0.27");
  EXPECT_EQ(d.lines[1].vat, "0.27");
  EXPECT_EQ(d.lines[2].vat, "0.26");

  // Groups are per category and rate: a 9 % line beside them is its own group,
  // and a line of category E never takes VAT.
  lines.push_back(line(1, 0.05, 11));
  lines.push_back(line(1, 1.25, 21, "E"));
  auto mixed = compute_document_totals(lines, "2026-01-10");
  EXPECT_EQ(mixed.lines[8].vat, "0.01");  // 0.0055 alone
  EXPECT_EQ(mixed.lines[9].vat, "0");
  EXPECT_EQ(mixed.vat, "2.11");
}

TEST(DocumentLines, SpreadIsSymmetricForNegatedLines) {
  using invoicing::spread_group_vat;
  using support::Decimal;
  std::vector<invoicing::VatShareInput> pos, neg;
  for (const char* s : {"1.25", "1.25", "1.25", "3.33", "1.25"}) {
    pos.push_back({*Decimal::parse(s), Decimal::from_int(21), "S|21"});
    neg.push_back({-*Decimal::parse(s), Decimal::from_int(21), "S|21"});
  }
  auto a = spread_group_vat(pos);
  auto b = spread_group_vat(neg);
  Decimal sa;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(b[i], -a[i]) << i;
    sa += a[i];
  }
  EXPECT_EQ(sa.to_string(), "1.75");  // 8.33 x 0.21 = 1.7493
}

TEST(DocumentLines, RefusalsComeInOrderWithTheirTexts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<CreateLineInput> lines;
    std::string date;
    std::string text;
  } cases[] = {
      {{}, "2026-01-10", "Factura trebuie să aibă cel puțin o linie."},
      {{line(nan, 1, 21, "S", "Apă")}, "2026-01-10", "Valori numerice invalide pe linia 'Apă'."},
      {{line(1, inf, 21)}, "2026-01-10", "Valori numerice invalide pe linia 'Articol'."},
      {{line(1, 1, 20)}, "2020-01-10", "Cotă TVA invalidă: 20%. Valori permise: 0, 5, 9, 11, 19, 21."},
      {{line(1, 1, 19.5)}, "2026-01-10", "Cotă TVA invalidă: 19.5%. Valori permise: 0, 5, 9, 11, 19, 21."},
      {{line(1, 1, 19)},
       "2025-08-01",
       "Cota TVA 19% nu mai este validă pentru facturi emise de la 01.08.2025 (Legea 141/2025) — folosiți 21% sau "
       "11%."},
      {{line(1, 1, 19, "AE")},
       "2025-09-01",
       "Cota TVA 19% nu mai este validă pentru facturi emise de la 01.08.2025 (Legea 141/2025) — folosiți 21% sau "
       "11%."},
      {{line(-1, 1, 21, "S", "")}, "2026-01-10",
       "Cantitate negativă pe linia '' — pentru corecții folosiți stornarea."},
      {{line(1, -10, 21, "S", "Cafea")}, "2026-01-10",
       "Preț unitar negativ pe linia 'Cafea' — pentru corecții folosiți stornarea."},
      // A negative quantity with a rate outside the table reports the rate.
      {{line(-1, 1, 7)}, "2026-01-10", "Cotă TVA invalidă: 7%. Valori permise: 0, 5, 9, 11, 19, 21."},
      // Only the first failing line speaks.
      {{line(1, 1, 21), line(-1, 1, 21, "S", "Doi"), line(1, 1, 20)}, "2026-01-10",
       "Cantitate negativă pe linia 'Doi' — pentru corecții folosiți stornarea."},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.lines, c.date), c.text) << c.text;
}

TEST(DocumentLines, RatesByIssueDate) {
  struct Case {
    const char* date;
    double rate;
    bool blocked;
  } cases[] = {
      {"2025-07-31", 19, false}, {"2025-08-01", 19, true},  {"2025-07-31", 5, false},
      {"2025-08-01", 5, true},   {"2026-07-31", 9, false},  {"2026-08-01", 9, true},
      {"2020-01-01", 21, false}, {"2020-01-01", 11, false}, {"2030-01-01", 21, false},
      {"2030-01-01", 0, false},  {"2025-08-01T10:00", 19.0005, true}, {"2025-07", 19, false},
      {"2026-07-31T10:00", 9, false},  // a time on the last day of 9 % is still that day
  };
  for (const auto& c : cases) EXPECT_EQ(is_vat_rate_blocked(c.date, c.rate), c.blocked) << c.date << " " << c.rate;
  EXPECT_EQ(refusal({line(1, 1, 9)}, "2026-07-31"), "accepted");
  // A rate before its window is refused with the days it applies; a date
  // shorter than a day names none.
  EXPECT_EQ(refusal({line(1, 1, 11)}, "2020-01-01"),
            "Cota TVA 11% nu este în vigoare la data 2020-01-01 — se aplică de la 01.08.2025 (Legea 141/2025).");
  EXPECT_EQ(refusal({line(1, 1, 21, "AE")}, "2025-07-15"),
            "Cota TVA 21% nu este în vigoare la data 2025-07-15 — se aplică de la 01.08.2025 (Legea 141/2025).");
  EXPECT_EQ(refusal({line(1, 1, 21)}, "2025-08-01"), "accepted");
  EXPECT_EQ(refusal({line(1, 1, 21)}, "2025-07"), "accepted");
}

TEST(DocumentLines, StoredTextsAreRoundedForStorageOnly) {
  EXPECT_EQ(invoicing::stored_quantity(1.2345678), "1.234568");
  // A unit price keeps up to six decimals, like a quantity.
  EXPECT_EQ(invoicing::stored_unit_price(0.125), "0.125");
  EXPECT_EQ(invoicing::stored_unit_price(12.3456789), "12.345679");
  EXPECT_EQ(invoicing::stored_unit_price(25.5), "25.5");
  EXPECT_EQ(invoicing::stored_vat_rate(20.9995, "S"), "21.00");
  EXPECT_EQ(invoicing::stored_vat_rate(21, "AE"), "0");
  EXPECT_EQ(refusal({line(1e20, 1e20, 21)}), "Valori prea mari pe linia 'Articol' — sumele depășesc domeniul permis.");
}
