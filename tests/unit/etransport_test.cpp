// The e-Transport declaration's XML and its checks against the authority's
// rules. EtransportConformance writes the declarations the checks accept
// (every operation type and place form) and a set they refuse, for
// tests/conformance/etransport/run to put through the official schema and
// business rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "etransport/checks.h"
#include "etransport/declaration.h"
#include "etransport/etransport_xml.h"

using namespace tavorin;
using etransport::EtransportDeclaration;
using Json = etransport::Json;

namespace {

// A fixed day keeps the date window independent of the clock. The sound declaration travels on
// 2026-12-16, one day later and inside the window.
const dates::Date kToday{std::chrono::year(2026), std::chrono::month(12), std::chrono::day(15)};

// The base that the other tests change. Its values agree with one another: operation 30 goes with
// purpose 101 and a Romanian partner whose code has no RO prefix, and the net weight of 1000 stays
// below the gross weight of 1020. Changing one value can therefore break one rule at a time. Each
// call parses a fresh copy.
Json domestic() {
  return Json::parse(R"({
    "codDeclarant": "RO12345674", "codTipOperatiune": "30",
    "goods": [{"codScopOperatiune": "101", "codTarifar": "1001", "denumireMarfa": "Grâu", "cantitate": 1000,
               "codUnitateMasura": "KGM", "greutateNeta": 1000, "greutateBruta": 1020, "valoareLeiFaraTva": 15000}],
    "partner": {"codTara": "RO", "cod": "18547290", "denumire": "Beta Comerț SA"},
    "transport": {"nrVehicul": "B123ABC", "codTaraOrgTransport": "RO", "codOrgTransport": "12345674",
                  "denumireOrgTransport": "Alfa Software SRL", "dataTransport": "2026-12-16"},
    "locStart": {"codJudet": 12, "denumireLocalitate": "Cluj-Napoca", "denumireStrada": "Str. Memorandumului"},
    "locFinal": {"codJudet": 22, "denumireLocalitate": "Iași", "denumireStrada": "Bd. Independenței"},
    "documents": [{"tipDocument": "20", "numarDocument": "FCT-0007", "dataDocument": "2026-12-15"}]})");
}

// Both helpers below go through this reader, so JSON that the record cannot hold throws before
// anything is written or checked.
EtransportDeclaration read(const Json& j) { return etransport::read_etransport_declaration(j); }
std::string xml(const Json& j) { return etransport::write_etransport_xml(read(j)); }
std::vector<std::string> check(const Json& j) { return etransport::check_etransport_declaration(read(j), kToday); }

// A change of the sound declaration, as a JSON patch of its keys.
Json with(Json base, const std::string& pointer, const Json& value) {
  // A null value sets the key to null, a pointer ending in "!" removes the key, and anything else
  // is assigned. Null and removed are kept apart because the reader can treat them differently: a
  // null refDeclarant is refused, while a missing one is fine. The pointer must not be empty,
  // since its last character is read.
  if (value.is_null() && pointer.back() != '!') {
    base[Json::json_pointer(pointer)] = nullptr;
  } else if (pointer.back() == '!') {
    // "/goods/0/greutateNeta!" loses its mark and splits into the parent "/goods/0" and the key
    // "greutateNeta". For "/goods!" the parent is the whole document. The erase is by key, so the
    // parent has to be an object.
    const auto p = Json::json_pointer(pointer.substr(0, pointer.size() - 1));
    base[p.parent_pointer()].erase(p.back());
  } else {
    // Assigning through a pointer creates an object key that is not there yet, which is how rows
    // add a trailer or a customs office the base does not have.
    base[Json::json_pointer(pointer)] = value;
  }
  return base;
}

// A sound declaration of operation `op` with its places in one form
// ("address", "border", "customs"), the partner and purpose the rules ask for.
Json for_operation(const std::string& op, const std::string& form) {
  Json d = domestic();
  d["codTipOperatiune"] = op;
  // Operations other than 30, 40 and 50 need a partner from another EU country. 30 takes a
  // Romanian one, and 40 and 50 take one from outside the EU, here MD.
  const bool eu = op != "30" && op != "40" && op != "50";
  d["partner"]["codTara"] = op == "30" ? "RO" : eu ? "DE" : "MD";
  d["partner"]["cod"] = op == "30" ? "18547290" : "DE811128135";
  // Purpose 101 is kept for 10, 20 and 30, and the others get 9999. Leaving 101 on an import would
  // add a BR-205 message to whatever a test means to show.
  d["goods"][0]["codScopOperatiune"] = op == "10" || op == "20" || op == "30" ? "101" : "9999";
  if (form == "border") {
    // Where the operation lets a border point stand: the start, else the end.
    const bool start_ok = op != "20" && op != "22" && op != "24" && op != "30" && op != "50" && op != "70";
    // The whole place is replaced, so no address is left beside the border point. Operation 30
    // gets its border point at the end and is still expected to be refused.
    d[start_ok ? "locStart" : "locFinal"] = Json{{"codPtf", 4}};
  } else if (form == "customs") {
    // An export has its customs office at the end, the other operations at the start. Only 40 and
    // 50 are expected to pass in this form; the rest give the refused examples.
    d[op == "50" ? "locFinal" : "locStart"] = Json{{"codBirouVamal", op == "50" ? "352802" : "402801"}};
  }
  return d;
}

}  // namespace

// Comparing the whole document fixes what fragments cannot: the order of elements and attributes,
// and that there is no white space between elements. It also shows the conversions together:
// RO12345674 loses its prefix, 1000 becomes 1000.00, and the county stays a plain integer.
TEST(EtransportXml, TheSoundDeclarationIsWrittenOnOneLineInTheSchemasForm) {
  EXPECT_EQ(xml(domestic()),
            R"(<?xml version="1.0" encoding="UTF-8"?><eTransport xmlns="mfp:anaf:dgti:eTransport:declaratie:v2" )"
            R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" codDeclarant="12345674"><notificare codTipOperatiune="30">)"
            R"(<bunuriTransportate codScopOperatiune="101" codTarifar="1001" denumireMarfa="Grâu" cantitate="1000.00" )"
            R"(codUnitateMasura="KGM" greutateNeta="1000.00" greutateBruta="1020.00" valoareLeiFaraTva="15000.00"/>)"
            R"(<partenerComercial codTara="RO" cod="18547290" denumire="Beta Comerț SA"/>)"
            R"(<dateTransport nrVehicul="B123ABC" codTaraOrgTransport="RO" codOrgTransport="12345674" )"
            R"(denumireOrgTransport="Alfa Software SRL" dataTransport="2026-12-16"/>)"
            R"(<locStartTraseuRutier><locatie codJudet="12" denumireLocalitate="Cluj-Napoca" denumireStrada="Str. Memorandumului"/>)"
            R"(</locStartTraseuRutier><locFinalTraseuRutier><locatie codJudet="22" denumireLocalitate="Iași" )"
            R"(denumireStrada="Bd. Independenței"/></locFinalTraseuRutier>)"
            R"(<documenteTransport tipDocument="20" numarDocument="FCT-0007" dataDocument="2026-12-15"/></notificare></eTransport>)");
}

TEST(EtransportXml, ValuesAreCleanedCutAndFormattedAsTheSchemaTakesThem) {
  struct Case {
    const char* pointer;
    Json value;
    std::string present;  // a fragment the document holds
    std::string absent;   // one it must not hold (empty: none)
  };
  // The limit of 200 counts characters, not bytes. Each of these letters takes two bytes in UTF-8,
  // so a cut at byte 200 would keep only 100 of them. The expected fragment includes the closing
  // quote, which proves that nothing follows the 200th letter.
  std::string diacritics;
  for (int i = 0; i < 250; ++i) diacritics += "ă";
  std::string first200;
  for (int i = 0; i < 200; ++i) first200 += "ă";
  // The writer formats and does not judge: a quantity of -1 is written as -1.00, and refusing it
  // is left to the checks. A weight of 0 is written as 0.00, while a removed weight drops the
  // attribute. The tie 0.125, exact in binary, goes to the even digit and gives 0.12. In the
  // places, a border point wins over an address, even with the code 0.
  const std::vector<Case> cases = {
      {"/codDeclarant", " RO12345678 ", R"(codDeclarant="12345678")", ""},
      {"/codDeclarant", "ro12345678", R"(codDeclarant="12345678")", ""},
      {"/codDeclarant", "Ro12345678", R"(codDeclarant="12345678")", ""},
      {"/codDeclarant", "RO", R"(codDeclarant="")", ""},
      {"/codDeclarant", "12345678901234567", R"(codDeclarant="1234567890123")", "4567\""},
      {"/refDeclarant", "   ", "", "refDeclarant"},
      {"/refDeclarant", " a ", R"(refDeclarant=" a ")", ""},
      {"/goods/0/denumireMarfa", "A & B < C\u0001", R"(denumireMarfa="A &amp; B &lt; C")", ""},
      {"/goods/0/denumireMarfa", diacritics, "denumireMarfa=\"" + first200 + "\"", ""},
      {"/goods/0/codUnitateMasura", " kgm ", R"(codUnitateMasura="KGM")", ""},
      {"/goods/0/codUnitateMasura", "pr", R"(codUnitateMasura="PR")", ""},
      {"/goods/0/codUnitateMasura", "necunoscut", R"(codUnitateMasura="H87")", ""},
      {"/goods/0/greutateNeta!", nullptr, "", "greutateNeta"},
      {"/goods/0/greutateNeta", 0, R"(greutateNeta="0.00")", ""},
      {"/goods/0/cantitate", 0.125, R"(cantitate="0.12")", ""},
      {"/goods/0/cantitate", 1234.5, R"(cantitate="1234.50")", ""},
      {"/goods/0/cantitate", -1, R"(cantitate="-1.00")", ""},
      {"/codTipOperatiune", " 10", R"(codTipOperatiune="10")", ""},
      {"/transport/nrVehicul", "b 123-abc", R"(nrVehicul="B123ABC")", ""},
      {"/locStart", Json{{"codPtf", 0}, {"codJudet", 12}, {"denumireLocalitate", "Cluj"}},
       R"(<locStartTraseuRutier codPtf="0"/>)", "Cluj"},
      {"/locStart", Json{{"codJudet", 40}}, R"(<locStartTraseuRutier><locatie codJudet="40"/></locStartTraseuRutier>)", ""},
      // A blank customs office is no customs office: the address stands.
      {"/locFinal/codBirouVamal", "  ", R"(<locFinalTraseuRutier><locatie codJudet="22")", "codBirouVamal"},
      {"/locFinal", Json{{"codBirouVamal", "352802"}}, R"(<locFinalTraseuRutier codBirouVamal="352802"/>)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pointer) + " = " + c.value.dump());
    // Each row starts again from the sound declaration, so changes do not add up from one row to
    // the next.
    const std::string doc = xml(with(domestic(), c.pointer, c.value));
    // An empty fragment means that the row expects nothing on that side. It has to be skipped,
    // because an empty text is found in any document and the absence check below would then fail.
    if (!c.present.empty()) {
      EXPECT_NE(doc.find(c.present), std::string::npos) << doc;
    }
    if (!c.absent.empty()) {
      EXPECT_EQ(doc.find(c.absent), std::string::npos) << doc;
    }
  }
  Json two = domestic();
  // The second good is a copy of the first with another name, so the order of the two names in the
  // document shows that goods keep their array order. The documents below are tested the same way.
  two["goods"].push_back(two["goods"][0]);
  two["goods"][1]["denumireMarfa"] = "Orz";
  for (const char* n : {"A-1", "A-2"}) two["documents"].push_back(Json{{"tipDocument", "10"}, {"numarDocument", n}});
  const std::string doc = xml(two);
  EXPECT_LT(doc.find("Grâu"), doc.find("Orz"));
  EXPECT_LT(doc.find("FCT-0007"), doc.find("A-1"));
  EXPECT_LT(doc.find("A-1"), doc.find("A-2"));
}

// The reader is strict about JSON types and converts nothing: the county 40.0 is refused although
// it is a whole number, and so is the text "40". 9223372036854775808 is one more than the largest
// signed 64-bit integer, so it must be reported as out of range and not wrap to a negative number.
TEST(EtransportRecord, TheReaderRefusesWhatTheRecordCannotHold) {
  EXPECT_NO_THROW(read(domestic()));
  const std::vector<std::pair<Json, std::string>> cases = {
      {with(domestic(), "/goods!", nullptr), "missing field `goods`"},
      {with(domestic(), "/refDeclarant", nullptr), "invalid type: null, expected a string"},
      {with(domestic(), "/locStart/codJudet", 40.0), "invalid type: floating point `40.0`, expected i64"},
      {with(domestic(), "/locStart/codJudet", "40"), "invalid type: string \"40\", expected i64"},
      {with(domestic(), "/locStart/codJudet", 9223372036854775808ull),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {with(domestic(), "/goods/0/cantitate", "5"), "invalid type: string \"5\", expected f64"},
      {with(domestic(), "/partner", Json::array()), "invalid type: sequence, expected struct Partner"},
  };
  for (const auto& [json, message] : cases) {
    SCOPED_TRACE(message);
    try {
      read(json);
      // Reached when the reader took what it should have refused. The loop goes on to the next
      // case.
      ADD_FAILURE() << "read";
    } catch (const args::DecodeError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // Absent and null county alike; an empty customs code is present.
  EXPECT_FALSE(read(with(domestic(), "/locStart/codJudet", nullptr)).loc_start.cod_judet);
  // An empty text stays a present value here and is not turned into an absent one. Treating a
  // blank customs office as none is left to the writer and the checks, which both fall back to the
  // address.
  EXPECT_EQ(read(with(domestic(), "/locFinal/codBirouVamal", "")).loc_final.cod_birou_vamal, std::optional<std::string>(""));
}

// The authority's rules that the form's data can break, each refused with
// its rule named; the message of each is what the user reads.
TEST(EtransportChecks, EveryOfficialRuleTheDataCanBreakIsRefusedNamingIt) {
  // The starting point has to pass without messages. Otherwise the single message expected from
  // each row below could not be put down to that row's change.
  EXPECT_EQ(check(domestic()), std::vector<std::string>{});
  struct Case {
    Json decl;
    std::string message;
  };
  // Each row breaks one rule and leaves the rest intact. Rows about another operation start from
  // for_operation, because changing only the type of the domestic declaration to 40 would leave a
  // Romanian partner and purpose 101, two faults at once. The quantity 0.004 is above zero but
  // rounds to 0.00, so it gets the message about the 0.01 minimum and not the one about being
  // positive.
  const std::vector<Case> cases = {
      {with(domestic(), "/goods/0/greutateNeta!", nullptr), "Marfa 1: greutatea netă este obligatorie (BR-207)."},
      {with(domestic(), "/goods/0/valoareLeiFaraTva!", nullptr), "Marfa 1: valoarea fără TVA (lei) este obligatorie (BR-208)."},
      {with(domestic(), "/goods/0/greutateNeta", 1030), "Marfa 1: greutatea brută trebuie să fie cel puțin egală cu greutatea netă (BR-020)."},
      {with(domestic(), "/goods/0/greutateNeta", 0), "Marfa 1: greutatea netă trebuie să fie > 0 (BR-028)."},
      {with(domestic(), "/goods/0/cantitate", 0.004), "Marfa 1: cantitatea trebuie să fie de cel puțin 0.01 (BR-027)."},
      {with(domestic(), "/goods/0/cantitate", 1e12), "Marfa 1: cantitatea poate avea cel mult 12 cifre întregi (BR-036)."},
      {with(domestic(), "/goods/0/valoareLeiFaraTva", -1), "Marfa 1: valoarea fără TVA nu poate fi negativă (BR-030)."},
      {with(domestic(), "/goods/0/codTarifar", ""), "Marfa 1: codul tarifar (cod NC) este obligatoriu (BR-206)."},
      {with(domestic(), "/goods/0/codTarifar", "10019"), "Marfa 1: codul tarifar '10019' trebuie să aibă 4, 6 sau 8 cifre (BR-034)."},
      {with(domestic(), "/goods/0/codScopOperatiune", "9999"),
       "Marfa 1: scopul operațiunii '9999' nu este permis pentru operațiunea 30 (permise: 101/704/705/9901) (BR-070)."},
      {with(for_operation("40", "address"), "/goods/0/codScopOperatiune", "101"),
       "Marfa 1: scopul operațiunii '101' nu este permis pentru operațiunea 40 (permise: 9999) (BR-205)."},
      {with(domestic(), "/codDeclarant", "RO0123"), "Codul declarantului '0123' nu este un cod fiscal românesc valid (BR-002)."},
      {with(domestic(), "/partner/codTara", "GR"),
       "Codul de țară al partenerului 'GR' nu este în lista ISO 3166-1 a e-Transport (pentru Grecia: EL) (BR-CL-001)."},
      {with(domestic(), "/partner/codTara", "DE"),
       "Pentru transportul pe teritoriul național (30) țara partenerului trebuie să fie RO (BR-005)."},
      {with(for_operation("20", "address"), "/partner/codTara", "RO"),
       "Pentru operațiunea 20 partenerul trebuie să fie dintr-o țară UE, alta decât România (BR-004)."},
      {with(for_operation("50", "address"), "/partner/codTara", "EL"),
       "Pentru import sau export (40/50) partenerul trebuie să fie dintr-o țară din afara UE (BR-006)."},
      {with(domestic(), "/partner/cod", "RO18547290"),
       "Pentru transportul pe teritoriul național (30) codul partenerului trebuie să fie un cod fiscal românesc (fără RO) "
       "sau „PF” pentru o persoană fizică (BR-007)."},
      {with(domestic(), "/transport/codOrgTransport!", nullptr),
       "Pentru un organizator din România, codul organizatorului transportului trebuie să fie un cod fiscal românesc "
       "(fără RO) sau „PF” pentru o persoană fizică (BR-209)."},
      {with(for_operation("20", "address"), "/transport/codOrgTransport", "PF"),
       "Pentru un organizator din România, codul organizatorului transportului trebuie să fie un cod fiscal românesc "
       "(fără RO) (BR-043)."},
      {with(domestic(), "/transport/codTaraOrgTransport", "GR"),
       "Țara organizatorului transportului 'GR' nu este în lista ISO 3166-1 a e-Transport (pentru Grecia: EL) (BR-CL-010)."},
      {with(domestic(), "/transport/nrVehicul", "B.123"),
       "Numărul de înmatriculare 'B.123' nu este valid: 2–20 litere mari și cifre, fără spații sau cratime (BR-031)."},
      {with(domestic(), "/transport/nrRemorca1", "X"), "Numărul remorcii 1 'X' nu este valid: 2–20 litere mari și cifre (BR-032)."},
      {with(domestic(), "/documents/0/dataDocument", ""), "Documentul 1: data documentului este obligatorie (format AAAA-LL-ZZ)."},
      {with(domestic(), "/documents/0/tipDocument", "40"),
       "Documentul 1: tipul '40' nu este permis (permise: 10/20/30/9999) (BR-CL-009)."},
      {with(domestic(), "/documents/0/tipDocument", "9999"),
       "Documentul 1: pentru tipul 9999 (Altele) completați observațiile (BR-026)."},
      {with(domestic(), "/locStart/codJudet", 41), "Locul de plecare: codul de județ 41 nu este în lista e-Transport (BR-CL-002)."},
      {with(domestic(), "/locFinal/denumireLocalitate", "X"), "Locul de sosire: localitatea trebuie să aibă cel puțin 2 caractere (BR-214)."},
      {with(domestic(), "/locStart", Json{{"codPtf", 4}}),
       "Locul de plecare: pentru operațiunea 30 plecarea nu poate fi un punct de trecere a frontierei (BR-212)."},
      {with(for_operation("10", "address"), "/locStart", Json{{"codPtf", 39}}),
       "Locul de plecare: punctul de trecere a frontierei 39 nu este în lista e-Transport (BR-CL-006)."},
      {with(for_operation("10", "address"), "/locStart", Json{{"codBirouVamal", "402801"}}),
       "Locul de plecare: un birou vamal la plecare se declară doar la import (40) (BR-216)."},
      {with(for_operation("40", "address"), "/locStart", Json{{"codBirouVamal", "999999"}}),
       "Locul de plecare: biroul vamal '999999' nu este în lista e-Transport (BR-CL-007)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The full list is compared, so a second message caused by the same change also fails the row.
    EXPECT_EQ(check(c.decl), std::vector<std::string>{c.message});
  }
}

TEST(EtransportChecks, TheFormsOwnChecksAndTheDateWindow) {
  // Two faults at once show that the checks collect messages and do not stop at the first. A blank
  // code counts as missing, and an empty goods array is readable but refused here.
  Json bare = with(with(domestic(), "/codDeclarant", " "), "/goods", Json::array());
  EXPECT_EQ(check(bare),
            (std::vector<std::string>{"Lipsește codul declarantului (CUI).", "Cel puțin o linie de marfă este obligatorie."}));
  // The messages are joined with "; " behind one prefix, in the order the checks gave them.
  EXPECT_EQ(etransport::invalid_declaration_text(check(bare)),
            "Declarație e-Transport invalidă: Lipsește codul declarantului (CUI).; Cel puțin o linie de marfă este "
            "obligatorie.");
  // An unknown operation yields this message alone: the rules that depend on the operation add
  // nothing about the partner, the purpose or the places.
  EXPECT_EQ(check(with(domestic(), "/codTipOperatiune", "31")),
            std::vector<std::string>{"Tip operațiune invalid: '31' (permise: 10/12/14/20/22/24/30/40/50/60/70)."});
  // Blanks around the type are ignored, as they are when the type is written to the XML.
  EXPECT_EQ(check(with(domestic(), "/codTipOperatiune", " 30 ")), std::vector<std::string>{});
  Json line = domestic();
  line["goods"][0]["cantitate"] = 0;
  line["goods"][0]["codUnitateMasura"] = " ";
  line["goods"][0]["greutateBruta"] = -1;
  line["goods"][0].erase("greutateNeta");
  // The key ends up present with a null value, and the checks report it with the same BR-207
  // message as a removed weight. With no net weight to compare, the gross weight of -1 draws its
  // own message but not the one of BR-020.
  line["goods"][0]["greutateNeta"] = nullptr;
  EXPECT_EQ(check(line), (std::vector<std::string>{"Marfa 1: cantitatea trebuie să fie > 0.",
                                                    "Marfa 1: unitatea de măsură este obligatorie.",
                                                    "Marfa 1: greutatea brută trebuie să fie > 0.",
                                                    "Marfa 1: greutatea netă este obligatorie (BR-207)."}));
  struct Date {
    const char* date;
    std::vector<std::string> messages;
  };
  const std::string format = "Data transportului '2025-1-5' nu este o dată calendaristică validă (format AAAA-LL-ZZ).";
  // With today at 2026-12-15, the 15th to the 18th pass, the 19th is beyond the three days and the
  // 14th is past. "2025-1-5" also lies in the past, but its form is judged first and is the one
  // fault reported. "2026-02-30" has the right form and still fails, because there is no such day.
  const Date dates[] = {
      {"2026-12-15", {}},
      {"2026-12-18", {}},
      {"2026-12-19",
       {"Data transportului depășește fereastra de 3 zile calendaristice pentru obținerea codului UIT (OUG 41/2022 art. "
        "11)."}},
      {"2026-12-14", {"Data transportului este în trecut — codul UIT se obține înainte de începerea transportului."}},
      {"2025-1-5", {format}},
      {"2026-02-30", {"Data transportului '2026-02-30' nu este o dată calendaristică validă (format AAAA-LL-ZZ)."}},
      {"  ", {"Lipsește data transportului."}},
  };
  for (const auto& d : dates) {
    SCOPED_TRACE(d.date);
    EXPECT_EQ(check(with(domestic(), "/transport/dataTransport", d.date)), d.messages);
  }
  // Places: a border point passes whatever else it holds; a blank customs office is no place.
  EXPECT_EQ(check(with(domestic(), "/locFinal/codBirouVamal", " ")), std::vector<std::string>{});
  // Here nothing remains beside the blank office, so the place is incomplete. In the expectation
  // before it the address was still there and the place passed.
  EXPECT_EQ(check(with(domestic(), "/locStart", Json{{"codBirouVamal", " "}})),
            std::vector<std::string>{"Locul de plecare incomplet: completați județul + localitatea + strada, sau un punct "
                                     "de frontieră / birou vamal."});
  // When the street is the one part missing, the message names it and does not call the whole
  // place incomplete.
  EXPECT_EQ(check(with(domestic(), "/locStart/denumireStrada", "")),
            std::vector<std::string>{
                "Locul de plecare: lipsește strada (denumireStrada) — obligatorie în schema e-Transport."});
}

// Every operation type in each place form: what the checks accept is written
// for the official check; what they refuse is written too, and the official
// check must refuse it as well.
TEST(EtransportConformance, WriteTheDeclarationsOfEveryOperationAndPlaceForm) {
  // When the variable is not set, the test still makes its assertions and writes no files, so an
  // ordinary run leaves nothing behind.
  const char* dir = std::getenv("TAVORIN_ETRANSPORT_CONFORMANCE_DIR");
  int accepted = 0;
  auto write = [&](const std::string& name, const Json& decl, bool refused) {
    if (!dir) return;
    // The suffix tells the official check which outcome to expect for the file. The folder must
    // already exist, as opening a stream does not create it. Binary mode keeps the bytes as the
    // writer gave them, and the temporary stream is closed at the end of the statement.
    std::ofstream(std::filesystem::path(dir) / (name + (refused ? ".official-refuses.xml" : ".xml")), std::ios::binary)
        << xml(decl);
  };
  for (const std::string op : {"10", "12", "14", "20", "22", "24", "30", "40", "50", "60", "70"})
    for (const std::string form : {"address", "border", "customs"}) {
      const Json d = for_operation(op, form);
      const auto messages = check(d);
      // The expected answer is worked out apart from the checks: an address suits each operation,
      // a border point all but 30, and a customs office only 40 and 50.
      const bool allowed = form == "address" || (form == "border" && op != "30") ||
                           (form == "customs" && (op == "40" || op == "50"));
      EXPECT_EQ(messages.empty(), allowed) << op << " " << form << ": " << (messages.empty() ? "" : messages[0]);
      accepted += messages.empty();
      // The file is marked by what the checks answered and not by the expected value, so the
      // official check is set against the real behaviour.
      write("op" + op + "-" + form, d, !messages.empty());
    }
  // Of 33 combinations, 11 pass with an address, 10 with a border point and 2 with a customs
  // office, 23 in all.
  EXPECT_EQ(accepted, 11 + 10 + 2);
  // Two goods, both trailers, a document of type 9999 with its observations, a tariff code of 8 digits.
  Json full = domestic();
  full["goods"].push_back(full["goods"][0]);
  full["goods"][1]["codTarifar"] = "10019900";
  // The checks ask only that a unit be given. Turning it into a code of the schema is the writer's
  // work, so a everyday spelling passes here.
  full["goods"][1]["codUnitateMasura"] = "buc";
  // The hyphens do not break BR-032: the checks accept this number, although the message of that
  // rule speaks of capitals and digits.
  full["transport"]["nrRemorca1"] = "CJ-01-ABC";
  full["transport"]["nrRemorca2"] = "CJ02ABC";
  // This document has no number and still passes. What type 9999 needs is the observations;
  // without them BR-026 refuses it.
  full["documents"].push_back(Json{{"tipDocument", "9999"}, {"dataDocument", "2026-12-15"}, {"observatii", "Proces-verbal"}});
  full["partner"]["cod"] = "PF";
  // The ampersand has to be escaped in the attribute. Written raw, it would make the file
  // malformed XML, and the official check could not read it.
  full["refDeclarant"] = "Comanda 7 & 8";
  EXPECT_EQ(check(full), std::vector<std::string>{});
  write("domestic-full", full, false);
  // Each official rule the checks hold, written as refused.
  const std::vector<std::pair<std::string, Json>> refused = {
      {"br207-no-net-weight", with(domestic(), "/goods/0/greutateNeta!", nullptr)},
      {"br208-no-value", with(domestic(), "/goods/0/valoareLeiFaraTva!", nullptr)},
      {"br209-no-organiser-code", with(domestic(), "/transport/codOrgTransport!", nullptr)},
      {"br007-partner-code-with-ro", with(domestic(), "/partner/cod", "RO18547290")},
      {"br205-purpose-101-for-import", with(for_operation("40", "address"), "/goods/0/codScopOperatiune", "101")},
      {"br020-net-above-gross", with(domestic(), "/goods/0/greutateNeta", 1030)},
      {"br031-vehicle-with-a-point", with(domestic(), "/transport/nrVehicul", "B.123")},
      {"brcl001-greece-as-gr", with(for_operation("20", "address"), "/partner/codTara", "GR")},
      {"br216-customs-at-the-start-of-an-export", with(for_operation("50", "address"), "/locStart", Json{{"codBirouVamal", "402801"}})},
      {"br212-border-start-of-a-domestic-transport", with(domestic(), "/locStart", Json{{"codPtf", 4}})},
      {"brcl002-county-41", with(domestic(), "/locStart/codJudet", 41)},
      {"br026-other-document-without-observations", with(domestic(), "/documents/0/tipDocument", "9999")},
      {"xsd-document-without-date", with(domestic(), "/documents/0/dataDocument", "")},
      {"br027-quantity-rounded-to-zero", with(domestic(), "/goods/0/cantitate", 0.004)},
  };
  for (const auto& [name, decl] : refused) {
    // Any message will do here, since the exact texts are compared in the tests above. What
    // matters is that the checks refuse what is handed on as refused.
    EXPECT_FALSE(check(decl).empty()) << name;
    // The writer has to produce a document even for a declaration that the checks refuse;
    // otherwise there would be nothing to put before the official rules.
    write(name, decl, true);
  }
}
