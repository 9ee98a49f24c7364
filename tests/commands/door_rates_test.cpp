// Rates a currency cannot have, typed on a received invoice or read from the
// BNR feed: 1e300 lei for a euro once took the purchase's journal out of the
// books and D300 while the balance check said balanced.
#include <gtest/gtest.h>

#include "fakes/bnr_fake.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fakes::FakeBnr;

TEST(DoorRates, ATypedRateNoCurrencyHasIsRefusedAndTheInvoiceKeepsItsOwn) {
  books::Books b;
  const std::string ri =
      b.received().from("RO16341004", "Furnizor SRL").currency("EUR", "4.9771").line("Marfă", "1000.00").date("2026-03-10").make();
  auto rate_of = [&] { return fixture::q_text(b.t, "SELECT CAST(exchange_rate AS TEXT) FROM received_invoices WHERE id = '" + ri + "'"); };
  const std::string kept = rate_of();
  struct Case {
    Json rate;
    std::string refusal;
  } cases[] = {
      {1e15, "Cursul de schimb: 1e+15 nu este o valoare plauzibilă (între 0,000001 și 100.000)."},
      {1e300, "Cursul de schimb: 1e+300 nu este o valoare plauzibilă (între 0,000001 și 100.000)."},
      {1e-9, "Cursul de schimb: 1e-09 nu este o valoare plauzibilă (între 0,000001 și 100.000)."},
      // Ten times the euro: within what a rate of any currency can be, not within the euro's band.
      {49.771, "Cursul de schimb: 49.771 lei pentru 1 EUR nu este un curs plauzibil — un curs al monedei EUR este "
               "între 3 și 10 lei (cursul BNR nu a putut fi consultat)."},
      {0.0001, "Cursul de schimb: 0.0001 lei pentru 1 EUR nu este un curs plauzibil — un curs al monedei EUR este "
               "între 3 și 10 lei (cursul BNR nu a putut fi consultat)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate.dump());
    const auto r = b.t.call("set_received_exchange_rate",
                            {{"receivedInvoiceId", ri}, {"companyId", b.co}, {"exchangeRate", c.rate}});
    EXPECT_EQ(compact(r.value), fixture::validation(c.refusal));
    EXPECT_EQ(rate_of(), kept);
  }
  const auto ok = b.t.call("set_received_exchange_rate", {{"receivedInvoiceId", ri}, {"companyId", b.co}, {"exchangeRate", 4.98}});
  ASSERT_TRUE(ok.ok) << compact(ok.value);
  EXPECT_EQ(rate_of(), "4.98");
}

// The feed's 0.0001 lei for a euro, with no earlier rate of the euro in the
// books to hold it to, is no rate: neither a lookup nor a revaluation takes it.
TEST(DoorRates, AFetchedFirstRateOutsideItsCurrencysBandIsRefused) {
  books::Books b;
  auto& bnr = b.bnr();
  auto year = [&](const std::string& eur) {
    bnr.set_document(FakeBnr::archive_path(2026),
                     FakeBnr::archive_xml(FakeBnr::weekdays(2026, {{"EUR", eur}, {"USD", "4.3000"}}, "2026-01-05", "2026-12-14")));
    bnr.set_document(FakeBnr::daily_path(), FakeBnr::daily_xml({"2026-12-15", {{"EUR", eur}, {"USD", "4.3000"}}}));
  };
  auto fetch = [&](const std::string& currency) {
    const auto r = b.t.call("fetch_bnr_rate", {{"currency", currency}, {"date", "2026-03-10"}});
    return r.ok ? r.value.dump() : r.value.value("message", r.value.dump());
  };
  year("0.0001");
  EXPECT_EQ(fetch("EUR"),
            "Cursul BNR pentru EUR la 2026-03-10 (0.0001) nu este plauzibil: un curs al monedei EUR este între 3 și 10 lei.");
  year("49.7710");
  EXPECT_EQ(fetch("EUR"),
            "Cursul BNR pentru EUR la 2026-03-10 (49.7710) nu este plauzibil: un curs al monedei EUR este între 3 și 10 lei.");
  EXPECT_EQ(fetch("USD"), "4.3");
  year("4.9771");
  EXPECT_EQ(fetch("EUR"), "4.9771");
}
