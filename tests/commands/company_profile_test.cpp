// The company's own data as its form sends it on creation: who signs its
// declarations, its main CAEN code and where its invoice numbering starts
// (a company that moves from another program continues its series).
#include <gtest/gtest.h>

#include "support/books/books.h"

using namespace tavorin;

namespace {

Json new_company(Json extra) {
  Json in = {{"cui", "RO18547290"}, {"legalName", "Mutată SRL"}, {"address", "Str. Lungă 3"},
             {"city", "Brașov"},    {"county", "Brașov"}};
  for (auto& [k, v] : extra.items()) in[k] = v;
  return in;
}

std::string refusal(fixture::TestApp& t, const std::string& command, const Json& args) {
  auto r = t.call(command, args);
  return r.ok ? "accepted" : r.value["message"].get<std::string>();
}

}  // namespace

TEST(CompanyProfile, CreationStoresRepresentativeCaenAndFirstNumber) {
  books::Books b;
  const Json made = b.ok("create_company", {{"input", new_company({{"legalRepLastName", " Ionescu "},
                                                                   {"legalRepFirstName", "Maria"},
                                                                   {"legalRepFunction", "Administrator"},
                                                                   {"caenCode", "4711"},
                                                                   {"firstInvoiceNumber", 125}})}});
  EXPECT_EQ(made["legalRepLastName"], "Ionescu");
  EXPECT_EQ(made["legalRepFirstName"], "Maria");
  EXPECT_EQ(made["legalRepFunction"], "Administrator");
  EXPECT_EQ(made["caenCode"], "4711");
  EXPECT_EQ(made["lastInvoiceNumber"], 124);
  const std::string id = made["id"];
  EXPECT_EQ(b.ok("get_next_invoice_number", {{"companyId", id}}), 125);

  // The first draft of the moved company continues the old program's series.
  const std::string partner = b.ok("create_contact", {{"input",
                                                       {{"companyId", id},
                                                        {"contactType", "CUSTOMER"},
                                                        {"legalName", "Client SRL"},
                                                        {"cui", "RO16341004"},
                                                        {"country", "RO"},
                                                        {"address", "Str. 1"},
                                                        {"city", "Iași"},
                                                        {"county", "Iași"}}}})["id"];
  const std::string draft = b.invoice().of(id, partner).draft();
  EXPECT_EQ(b.ok("get_invoice", {{"id", draft}, {"companyId", id}})["invoice"]["fullNumber"], "FACT-0125");

  // Moving the counter never reaches back to a number the series holds.
  EXPECT_EQ(refusal(b.t, "update_company", {{"id", id}, {"input", {{"nextInvoiceNumber", 125}}}}),
            "Date invalide: Numărul 125 este deja folosit: ultima factură din seria FACT este FACT-0125. "
            "Alegeți un număr mai mare de 125.");
  EXPECT_EQ(b.ok("update_company", {{"id", id}, {"input", {{"nextInvoiceNumber", 300}}}})["lastInvoiceNumber"], 299);
  // Back down to just after the last invoice is allowed: no number is taken twice.
  EXPECT_EQ(b.ok("update_company", {{"id", id}, {"input", {{"nextInvoiceNumber", 126}}}})["lastInvoiceNumber"], 125);
  // A new series starts wherever the user says.
  EXPECT_EQ(b.ok("update_company", {{"id", id}, {"input", {{"invoiceSeries", "MS"}, {"nextInvoiceNumber", 1}}}})
                ["lastInvoiceNumber"],
            0);

  // An edit keeps the CAEN unless it is typed; an empty text clears it.
  EXPECT_EQ(b.ok("update_company", {{"id", id}, {"input", {{"city", "Brașov"}}}})["caenCode"], "4711");
  EXPECT_TRUE(b.ok("update_company", {{"id", id}, {"input", {{"caenCode", " "}}}})["caenCode"].is_null());
}

TEST(CompanyProfile, RefusalsStoreNothing) {
  books::Books b;
  struct Case {
    Json extra;
    std::string message;
  } cases[] = {
      {{{"caenCode", "62 01"}}, "Date invalide: Cod CAEN invalid — introduceți 4 cifre (ex. 6201)."},
      {{{"caenCode", "620"}}, "Date invalide: Cod CAEN invalid — introduceți 4 cifre (ex. 6201)."},
      {{{"firstInvoiceNumber", 0}},
       "Date invalide: Numărul următoarei facturi trebuie să fie un număr întreg între 1 și 999999999."},
      {{{"firstInvoiceNumber", 1000000000}},
       "Date invalide: Numărul următoarei facturi trebuie să fie un număr întreg între 1 și 999999999."},
      {{{"legalRepFunction", std::string(76, 'x')}},
       "Date invalide: Numele, prenumele și funcția reprezentantului legal au cel mult 75 de caractere."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(b.t, "create_company", {{"input", new_company(c.extra)}}), c.message) << compact(c.extra);
  }
  EXPECT_EQ(b.ok("list_companies", Json::object()).size(), 1u);
  EXPECT_EQ(refusal(b.t, "update_company", {{"id", b.co}, {"input", {{"caenCode", "abcd"}}}}),
            "Date invalide: Cod CAEN invalid — introduceți 4 cifre (ex. 6201).");
  EXPECT_TRUE(b.ok("get_company", {{"id", b.co}})["caenCode"].is_null());
}

// A company made on its form alone signs its salary declaration: nothing has
// to be filled in afterwards.
TEST(CompanyProfile, ACompanyMadeOnItsFormFilesD112) {
  books::Books b;
  b.co = b.ok("create_company", {{"input", new_company({{"legalRepLastName", "Ionescu"},
                                                        {"legalRepFirstName", "Maria"},
                                                        {"legalRepFunction", "Administrator"},
                                                        {"caenCode", "4711"}})}})["id"];
  b.employee().name("Ion Vasile").cnp("1800101221144").salary("5000").hired("2026-01-05").make();
  b.payroll("2026-03");
  const auto xml = b.ok("preview_d112_xml", {{"companyId", b.co},
                                             {"year", 2026},
                                             {"month", 3},
                                             {"caen", "4711"},
                                             {"isRectificative", false}})
                       .get<std::string>();
  EXPECT_NE(xml.find("nume_declar=\"Ionescu\" prenume_declar=\"Maria\" functie_declar=\"Administrator\""),
            std::string::npos);
  EXPECT_NE(xml.find("caen=\"4711\""), std::string::npos);
}
