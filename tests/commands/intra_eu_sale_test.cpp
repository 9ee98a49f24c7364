// A sale to a buyer registered for VAT in another member state, as the draft
// check sees it: a line that keeps Romanian VAT is warned of (Cod fiscal
// art. 294(2)(a) for goods, art. 278(2) for services), the intra-Community
// categories are not, and neither is a Romanian buyer or a buyer without a
// VAT registration.
#include <gtest/gtest.h>

#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;

namespace {

std::string warning(const std::string& country, const std::string& lines, bool several = false) {
  return "Cumpărătorul este înregistrat în scopuri de TVA în " + country + " (VIES), dar " +
         (several ? "liniile " : "linia ") + lines +
         " poartă TVA românesc. O livrare intracomunitară de bunuri se facturează fără TVA (categoria K, motiv "
         "VATEX-EU-IC — art. 294 alin. (2) lit. a) Cod fiscal), iar un serviciu prestat unei persoane impozabile "
         "din alt stat membru, cu taxare inversă (categoria AE — art. 278 alin. (2) Cod fiscal). Păstrați cota "
         "românească numai pentru bunuri care nu părăsesc România.";
}

TEST(IntraEuSale, TheDraftCheckWarnsOfARomanianRateKeptForAViesRegisteredBuyer) {
  books::Books b;
  // Registered for VAT, as the VIES check of the partner's form records it.
  const std::string german = b.partner()
                                 .name("Müller Handel GmbH")
                                 .cui("DE811234567")
                                 .country("DE")
                                 .address("Hauptstraße 5", "München", "")
                                 .vat_payer(true)
                                 .make();
  const std::string private_buyer =
      b.partner().name("Hans Weber").no_cui().country("DE").address("Ring 1", "Berlin", "").individual().make();
  const std::string romanian = b.customer();
  auto check = [&](const std::string& id) {
    return b.ok("validate_invoice_draft", {{"id", id}, {"companyId", b.co}})["warnings"];
  };
  auto has = [](const Json& warnings, const std::string& text) {
    for (const auto& w : warnings)
      if (w == text) return true;
    return false;
  };
  auto mentions_vies = [](const Json& warnings) {
    for (const auto& w : warnings)
      if (w.get<std::string>().find("(VIES)") != std::string::npos) return true;
    return false;
  };

  // 325.00 EUR at 11 % (35.75 EUR of Romanian VAT) to the German buyer.
  const std::string eleven = b.invoice()
                                 .to(german)
                                 .date("2026-12-15")
                                 .currency("EUR", "5.0900")
                                 .line(books::Line{.name = "Echipament", .unit_price = "325.00", .vat_rate = "11"})
                                 .draft();
  EXPECT_TRUE(has(check(eleven), warning("DE", "1 (S 11%)"))) << check(eleven);

  // Two of three lines keep a Romanian rate: both are named.
  const std::string mixed = b.invoice()
                                .to(german)
                                .date("2026-12-15")
                                .line(books::Line{.name = "Marfă", .unit_price = "100.00", .vat_rate = "21"})
                                .line(books::Line{.name = "Marfă K", .unit_price = "100.00", .vat_rate = "0", .category = "K"})
                                .line(books::Line{.name = "Montaj", .unit_price = "50.00", .vat_rate = "21"})
                                .draft();
  EXPECT_TRUE(has(check(mixed), warning("DE", "1 (S 21%), 3 (S 21%)", true))) << check(mixed);

  // The intra-Community categories, a Romanian buyer and a buyer without a VAT
  // registration are not warned of.
  const std::string intra = b.invoice()
                                .to(german)
                                .date("2026-12-15")
                                .line(books::Line{.name = "Marfă", .unit_price = "100.00", .vat_rate = "0", .category = "K"})
                                .line(books::Line{.name = "Consultanță", .unit_price = "100.00", .vat_rate = "0", .category = "AE"})
                                .draft();
  EXPECT_FALSE(mentions_vies(check(intra))) << check(intra);
  const std::string domestic = b.invoice().to(romanian).date("2026-12-15").line("Marfă", "100.00", "21").draft();
  EXPECT_FALSE(mentions_vies(check(domestic))) << check(domestic);
  const std::string consumer = b.invoice().to(private_buyer).date("2026-12-15").line("Marfă", "100.00", "21").draft();
  EXPECT_FALSE(mentions_vies(check(consumer))) << check(consumer);
}

}  // namespace
