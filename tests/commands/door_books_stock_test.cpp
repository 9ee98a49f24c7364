// What the chart, the closings, the stock and the asset cards used to take
// and store, called through the dispatcher as the page calls them: a
// valuation method or a location type off its list, a movement's direction
// that is neither in nor out, another company's partner on a stock line or
// an asset card, a closing whose range ends before it begins, a year no
// books have, an account class beyond the chart's nine, texts beyond their
// columns. Each is refused naming its field and nothing is stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;

namespace {

// Rows of the tables these commands write, as one text.
std::string stored(fixture::TestApp& t) {
  std::string out;
  // The table name stands before its count, as in "gestiune=2 ", so a failed comparison shows
  // which table gained or lost rows. A new case whose command writes to another table needs that
  // table added here, or its writes go unnoticed.
  for (const char* table : {"gestiune", "stock_transfers", "stock_movements", "stock_ledger", "fixed_assets",
                            "gl_journal", "gl_entry", "chart_of_accounts", "period_locks"})
    out += std::string(table) + "=" + std::to_string(q_int(t, std::string("SELECT COUNT(*) FROM ") + table)) + " ";
  return out;
}

}  // namespace

// Two companies share one application. The setup gives the first one accounts, a product, a second
// location and stock, and then every case sends one call that must fail on a single value. The
// tables are counted once before the calls and once after all of them.
TEST(DoorBooksStock, WhatNoBusinessMeansIsRefusedByFieldAndNothingIsStored) {
  books::Books a;
  books::CompanyOptions other;
  other.cui = "RO16341004";
  other.name = "Altă Firmă SRL";
  // Built on a.t, so both companies live in the same database. The second one's partner therefore
  // exists, and a refusal can only come from whose partner it is.
  books::Books b(a.t, other);
  a.ok("seed_standard_accounts", {{"companyId", a.co}});
  const std::string product = a.product().name("Piesă").make();
  const std::string depot = a.warehouse();
  const std::string main_location = a.ok("get_default_gestiune_id", {{"companyId", a.co}});
  // Puts the product in the depot on 2 March, ahead of the transfers dated 12 March, so a
  // transfer's note or quantity is what there is to refuse.
  a.nir().warehouse(depot).line(product, "5", "10").date("2026-03-02").make();
  const std::string their_partner = b.customer();
  const Json movement_line = {{"productId", product}, {"productCode", "P1"}, {"quantity", "1"}, {"movementSubtype", "10"}};
  // Keys in extra replace the defaults or join them: {"direction", "SUS"} adds a direction, while
  // an empty object leaves the input as built. Each call starts from a new input, so no case
  // alters another's.
  auto movement = [&](const Json& line, const Json& extra) {
    Json in = {{"movementRef", "M-9"}, {"movementDate", "2026-03-10"}, {"movementType", "10"},
               {"lines", Json::array({line})}};
    for (auto& [k, v] : extra.items()) in[k] = v;
    return Json{{"companyId", a.co}, {"input", in}};
  };
  // Takes the object by value, so asset and movement_line stay as they are for the next case.
  auto with = [](Json j, const char* key, Json v) {
    j[key] = std::move(v);
    return j;
  };
  const Json asset = {{"assetCode", "MF-1"}, {"description", "Strung"}, {"dateOfAcquisition", "2026-01-10"},
                      {"acquisitionCost", "6000"}, {"lifeMonths", 60}};
  struct Case {
    const char* what;
    std::string command;
    Json args;
    std::string refusal;  // the whole message, after "Date invalide: "
  };
  // Built at run time because the arguments carry ids made above. An entry should have one thing
  // wrong: with two, the message would depend on which check runs first.
  const std::vector<Case> cases = {
      {"a location valued by a method off the list", "create_gestiune",
       {{"companyId", a.co}, {"input", {{"cod", "G9"}, {"denumire", "Depozit"}, {"metodaEvaluare", "XYZ"}}}},
       "Metodă de evaluare: valoarea 'XYZ' nu este una dintre: CMP,FIFO,LIFO."},
      {"a location of a type off the list", "create_gestiune",
       {{"companyId", a.co}, {"input", {{"cod", "G9"}, {"denumire", "Depozit"}, {"tip", "depozit"}}}},
       "Tip gestiune: valoarea 'depozit' nu este una dintre: cantitativ_valorica,global_valorica."},
      {"a transfer's note of 1,001 characters", "transfer_stock",
       {{"companyId", a.co},
        {"input", {{"productId", product}, {"fromGestiuneId", depot}, {"toGestiuneId", main_location},
                   {"transferDate", "2026-03-12"}, {"qty", "1"}, {"notes", std::string(1001, 'x')}}}},
       "Observații"},
      {"a transfer of 10^15 units", "transfer_stock",
       {{"companyId", a.co},
        {"input", {{"productId", product}, {"fromGestiuneId", depot}, {"toGestiuneId", main_location},
                   {"transferDate", "2026-03-12"}, {"qty", "1000000000000000"}}}},
       "Cantitatea: cantitatea 1000000000000000 depășește limita de 999.999.999,999."},
      {"a stock line of another company's customer", "create_stock_movement",
       movement(with(movement_line, "customerId", their_partner), Json::object()),
       "Clientul nu există în această companie."},
      {"a movement neither in nor out", "create_stock_movement", movement(movement_line, {{"direction", "SUS"}}),
       "Sensul mișcării: valoarea 'SUS' nu este una dintre: IN,OUT,in,out."},
      {"an asset card bought from another company's partner", "create_fixed_asset",
       {{"companyId", a.co}, {"input", with(asset, "supplierId", their_partner)}},
       "Furnizorul nu există în această companie."},
      {"a closing whose range ends before it begins", "close_period",
       {{"companyId", a.co}, {"periodFrom", "2026-03-31"}, {"periodTo", "2026-03-01"}},
       "Data de sfârșit nu poate fi înaintea datei de început."},
      {"a VAT settlement whose range ends before it begins", "close_vat_period",
       {{"companyId", a.co}, {"periodFrom", "2026-03-31"}, {"periodTo", "2026-03-01"}},
       "Data de sfârșit nu poate fi înaintea datei de început."},
      {"the year's close of year 1899", "post_annual_close", {{"companyId", a.co}, {"year", 1899}},
       "Anul 1899 trebuie să fie între 1900 și 2099."},
      {"an account of class 12", "create_account",
       {{"companyId", a.co}, {"input", {{"accountCode", "8999"}, {"accountName", "Cont"}, {"accountClass", 12}}}},
       "Clasă: 12 nu este o valoare plauzibilă (între 1 și 9)."},
      {"an account named in 5,000 characters", "create_account",
       {{"companyId", a.co}, {"input", {{"accountCode", "8999"}, {"accountName", std::string(5000, 'n')}}}},
       "Denumire"},
  };
  // The setup runs before this sign-in, so only the refused calls are made as "contabil".
  a.t.sign_in("contabil");
  // Taken after the setup, which itself writes to some of these tables.
  const std::string before = stored(a.t);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = a.t.call(c.command, c.args);
    // An accepted call ends the test here, since the kind and message read below belong to a
    // refusal.
    ASSERT_FALSE(r.ok) << r.value.dump();
    EXPECT_EQ(r.value.value("kind", ""), "Validation") << r.value.dump();
    const std::string message = r.value.value("message", "");
    // The final full stop chooses the comparison. "Clasă: 12 nu este ... (între 1 și 9)." must
    // match the whole message, while "Denumire" has no stop and need only appear somewhere in it.
    // A refusal must not be empty, because back() needs a character.
    if (c.refusal.back() == '.')
      EXPECT_EQ(message, "Date invalide: " + c.refusal);
    else
      EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
  }
  EXPECT_EQ(stored(a.t), before) << "a refused call stored something";
}
