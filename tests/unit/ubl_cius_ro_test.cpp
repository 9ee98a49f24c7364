// The CIUS-RO checker: exact messages, the order of evaluation, rounding and
// tolerance, and the rules that look at several lines or parties at once.
#include <gtest/gtest.h>

#include <functional>

#include "conformance/ubl_cases.h"
#include "ubl/cius_ro.h"

using namespace tavorin;
using testcases::make_invoice;
using Input = ubl::InvoiceXmlInput;

namespace {

// One line of 1 × 100 at 21%, category S, so net 100.00, VAT 21.00 and total 121.00, which are the
// figures the totals cases shift by a ban or two. It returns a fresh value on each call, so a
// change made for one case cannot leak into the next.
Input base() { return make_invoice({{"Servicii", "1", "buc", "100", "21", "S"}}); }

// Ends each message with a newline, so comparing two joined strings checks text, count and order
// at once, and a failure prints as readable lines. An empty list gives an empty string.
std::string all(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

// One row of a table: a change to the base invoice and the findings it must cause. Both lists are
// complete and ordered, so an additional message fails the row just as an absent one does.
struct Case {
  std::string name;
  // Held as std::function because rows supply plain lambdas, capturing lambdas and the closures
  // built by helpers such as lines and non_payer_with.
  std::function<void(Input&)> change;
  std::vector<std::string> errors;
  // Defaults to none, so a row that leaves it out still asserts that no warning appears.
  std::vector<std::string> warnings = {};
};

// The expected texts are spelled out here rather than taken from the checker, so a change of
// wording there fails the tests. This one is expected for 19% on the base date and for 9% issued
// on 2026-08-01, but not for 9% issued on 2026-07-31.
const std::string kW04 =
    "[W04] Cotă TVA istorică (19%/5%/9%) pe o factură din perioada curentă — validă doar pentru regularizări, storno "
    "de avans sau corecții ale operațiunilor cu fapt generator înainte de 01.08.2025.";
// Expected for a 9% line on both 2026-07-31 and 2026-08-01. On the later date it comes after kW04.
const std::string kW05 =
    "[W05] Cota 9% (tranzitorie, locuințe) cere TOATE condițiile art. 126 Legea 141/2025: locuință ≤ 120 mp utili, "
    "valoare ≤ 600.000 lei fără TVA, către persoane fizice, cu antecontract anterior datei de 01.08.2025. Confirmați "
    "înainte de emitere.";
// Expected when a non-payer has an S line, and also when its one line is category O at 19%: a rate
// above zero is enough to bring this message, whatever the category letter says.
const std::string kS02 =
    "[BR-S-02] Furnizor neplătitor de TVA nu poate emite linii cu TVA (categoria S) — folosiți categoria O (în afara "
    "sferei TVA).";
// Mixing O with another category is an error for payers and non-payers alike, and it precedes the
// message that depends on the supplier's status.
const std::string kO11 =
    "[BR-O-11] O factură cu o linie categorie TVA 'O' (în afara sferei TVA) nu poate conține și alte categorii TVA "
    "(S/Z/E/AE/K/G). Separați liniile pe facturi distincte.";
const std::string kO02 =
    "[BR-O-02] Furnizorul este plătitor de TVA dar factura conține o linie cu categoria TVA 'O' (în afara sferei "
    "TVA). Un plătitor de TVA nu poate emite linii 'O' — verificați categoria TVA a liniilor sau statutul de "
    "plătitor al furnizorului.";
// This is an error of its own. For a non-payer selling under K to a buyer without a code, it
// follows the supplier-side message instead of replacing it.
const std::string kIC02 =
    "[BR-IC-02] Factura conține linii cu categoria TVA 'K' (livrare intracomunitară scutită), dar cumpărătorul nu are "
    "CIF/cod de TVA. O livrare intracomunitară scutită cere codul de TVA al cumpărătorului (BT-48) — completați codul "
    "de TVA al clientului sau folosiți categoria corectă (o vânzare B2C în UE este în mod normal taxabilă, categoria "
    "'S').";
// Builds the text for one category. When several categories apply, the checker puts these texts
// into a single error separated by a space, which is why the callers join the results with " "
// instead of listing them as separate errors.
std::string non_payer(const std::string& rule, const std::string& cat, const std::string& what) {
  return "[" + rule + "] Factura conține linii cu categoria TVA '" + cat + "' (" + what +
         "), dar furnizorul nu este plătitor de TVA — ANAF respinge factura pentru că lipsește codul de TVA al "
         "furnizorului. Pentru un neplătitor folosiți categoria 'O' (în afara sferei TVA).";
}
// The code is quoted as typed, with its case and inner blanks, so 'Ro12345678' must not appear
// upper-cased. The id BR-RO-010 is also carried by the message about an invoice number without a
// digit, so the id alone does not tell the two apart.
std::string br010(const std::string& code) {
  return "[BR-RO-010] CIF furnizor invalid: '" + code + "'. Formatul corect: RO urmat de 2-10 cifre (ex. RO12345678).";
}
// When both parties lack a sector this is the one message expected; kBR101 shows up once the
// supplier's sector is known.
const std::string kBR100 =
    "[BR-RO-100] Adresa furnizorului din București necesită sectorul (ex. «Sector 3») pentru e-Factura. Completați "
    "sectorul în câmpul județ, localitate sau adresă.";
const std::string kBR101 =
    "[BR-RO-101] Adresa cumpărătorului din București necesită sectorul (ex. «Sector 3») pentru e-Factura. Completați "
    "sectorul în câmpul județ, localitate sau adresă.";
// Written once at the end of the message, even when the supplier's and the buyer's parts are both
// present and joined with "; ".
const std::string kCountyTail =
    ". Pentru părțile din România județul este obligatoriu pentru e-Factura — folosiți numele județului (ex. Cluj, "
    "Ilfov) sau sectorul pentru București (ex. Sector 3).";

// The parts for the two parties go between this start and kCL14Tail, supplier first, so two bad
// countries still make one error.
const std::string kCL14 = "[BR-CL-14] Cod de țară invalid: ";
const std::string kCL14Tail = ". Folosiți codul ISO 3166-1 alpha-2 al țării, cu majuscule (ex. RO, DE, FR).";

// Stores the texts as given and computes nothing, so a case can hold amounts that contradict each
// other. Name, unit and VAT category stay as they were. The line at i must already exist, and the
// invoice totals are stale until retotal runs.
void set_line(Input& in, std::size_t i, const std::string& qty, const std::string& price, const std::string& sub,
              const std::string& rate, const std::string& vat) {
  auto& l = in.lines[i];
  l.quantity = qty;
  l.unit_price = price;
  l.subtotal_amount = sub;
  l.vat_rate = rate;
  l.vat_amount = vat;
}

// Keeps the invoice totals equal to the line sums.
void retotal(Input& in) {
  using support::Decimal;
  Decimal s, v;
  for (const auto& l : in.lines) {
    // An amount that does not parse counts as a default Decimal, so a case with unreadable text
    // can still be totalled.
    s += Decimal::parse(l.subtotal_amount).value_or(Decimal());
    v += Decimal::parse(l.vat_amount).value_or(Decimal());
  }
  in.invoice.subtotal_amount = s.to_string();
  in.invoice.vat_amount = v.to_string();
  // The total comes from the same two sums, so the header agrees with itself and only the rule
  // under test can object. With one line of -100.00 and -21.00 the total becomes -121.00.
  in.invoice.total_amount = (s + v).to_string();
}

}  // namespace

// Each case changes the base invoice and must yield exactly its errors and warnings.
void check_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // Adds the row's name to any failure below. The checks are EXPECT rather than ASSERT, so one
    // bad row does not hide the results of the rows after it.
    SCOPED_TRACE(c.name);
    Input in = base();
    c.change(in);
    auto f = ubl::validate_cius_ro(in);
    EXPECT_EQ(all(f.errors), all(c.errors));
    EXPECT_EQ(all(f.warnings), all(c.warnings));
  }
}

// The tables rest on this: if the base invoice had a finding of its own, it would turn up in the
// rows that leave its cause unchanged.
TEST(UblCiusRo, ACleanInvoiceHasNoFindings) {
  auto f = ubl::validate_cius_ro(base());
  EXPECT_EQ(all(f.errors), "");
  EXPECT_EQ(all(f.warnings), "");
}

TEST(UblCiusRo, PartyRules) {
  // The supplier code is trimmed, and "RO" or "ro" is accepted as a prefix but "Ro" is not, which
  // costs both the format error and W03. Between 2 and 10 digits must remain: RO1 has one and
  // fails, RORO12 keeps 12 and passes, eleven digits fail. Bare digits have a valid form, so a
  // payer without the prefix gets just the warning.
  const std::vector<Case> cases = {
      {"supplier codes that pass", [](Input& in) { in.supplier.cui = " ro12345674 "; }, {}},
      {"RORO loses both prefixes", [](Input& in) { in.supplier.cui = "RORO12"; }, {}},
      {"mixed-case prefix", [](Input& in) { in.supplier.cui = "Ro12345678"; }, {br010("Ro12345678")},
       {"[W03] Furnizorul este plătitor TVA dar CIF-ul 'Ro12345678' nu are prefixul 'RO'. ANAF poate respinge factura."}},
      {"inner blank", [](Input& in) { in.supplier.cui = "RO 12345678"; }, {br010("RO 12345678")}},
      {"too short", [](Input& in) { in.supplier.cui = "RO1"; }, {br010("RO1")}},
      {"eleven digits", [](Input& in) { in.supplier.cui = "RO12345678901"; }, {br010("RO12345678901")}},
      {"payer without prefix", [](Input& in) { in.supplier.cui = "12345674"; }, {},
       {"[W03] Furnizorul este plătitor TVA dar CIF-ul '12345674' nu are prefixul 'RO'. ANAF poate respinge factura."}},
      {"supplier identity blank",
       [](Input& in) {
         // A blank text counts as missing just as an empty one does. Each field has its own error,
         // in a fixed order, and an empty country gives BR-RO-014 without a BR-CL-14 on top.
         in.supplier.legal_name = " ";
         in.supplier.address = "";
         in.supplier.city = "";
         in.supplier.country = "";
       },
       {"[BR-RO-011] Denumirea legală a furnizorului este obligatorie.",
        "[BR-RO-012] Adresa furnizorului este obligatorie.", "[BR-RO-013] Localitatea furnizorului este obligatorie.",
        "[BR-RO-014] Codul de țară al furnizorului este obligatoriu (ex. RO)."}},
      {"buyer without code, not an individual",
       [](Input& in) {
         // This row and the next differ only in is_individual: a buyer without a code is an error
         // for a company and accepted for a private individual.
         in.customer.cui = std::nullopt;
         in.customer.vat_payer = false;
       },
       {"[BR-RO-016] CIF/identificator cumpărător lipsește. Adăugați CIF-ul clientului."}},
      {"individual without code",
       [](Input& in) {
         in.customer.cui = std::nullopt;
         in.customer.is_individual = true;
         in.customer.vat_payer = false;
       },
       {}},
      // The rule reads the code as the invoice writes it: a bare Romanian code gets "RO".
      {"Romanian payer buyer without prefix", [](Input& in) { in.customer.cui = "123"; }, {}},
      {"mixed-case prefix is written RO", [](Input& in) { in.customer.cui = "Ro123"; }, {}},
      {"Romanian payer buyer with another prefix", [](Input& in) { in.customer.cui = "DE123"; },
       {"[BR-RO-017] Cumpărătorul este plătitor TVA dar CIF-ul 'DE123' nu are prefixul 'RO'. Adăugați prefixul RO."}},
      {"ro123 passes", [](Input& in) { in.customer.cui = "ro123"; }, {}},
      {"country spelled out is not Romania",
       [](Input& in) {
         // Country names are not translated, so "Romania" is just an invalid code. The Romanian
         // rules then do not apply: neither the bare code 123 nor the county "Nowhere" is
         // reported.
         in.customer.cui = "123";
         in.customer.country = "Romania";
         in.customer.county = "Nowhere";
       },
       {kCL14 + "cumpărător ('Romania')" + kCL14Tail}},
      {"buyer country and address missing",
       [](Input& in) {
         // Blanks, an absent value and an empty-looking city all count as missing, and each field
         // is reported under its own rule.
         in.customer.country = " ";
         in.customer.address = std::nullopt;
         in.customer.city = "  ";
       },
       {"[BR-RO-018] Codul de țară al cumpărătorului este obligatoriu.",
        "[BR-RO-080] Adresa cumpărătorului (strada) este obligatorie pentru e-Factura. Completați adresa clientului.",
        "[BR-RO-090] Localitatea cumpărătorului este obligatorie pentru e-Factura. Completați localitatea "
        "clientului."}},
      {"buyer county unknown", [](Input& in) { in.customer.county = "Ardeal"; },
       {"[BR-RO-110] județul cumpărătorului ('Ardeal') lipsește sau nu este un județ românesc valid" + kCountyTail}},
      {"both counties unknown, supplier blank",
       [](Input& in) {
         // The blank county is trimmed and shown as ''. The country " ro " still counts as Romania
         // for the county rule, yet the code list wants capitals, so the same value is also
         // reported by BR-CL-14, quoted without its blanks.
         in.supplier.county = "  ";
         in.supplier.country = " ro ";
         in.customer.county = std::nullopt;
       },
       {"[BR-RO-110] județul furnizorului ('') lipsește sau nu este un județ românesc valid; județul cumpărătorului "
        "('') lipsește sau nu este un județ românesc valid" +
            kCountyTail,
        kCL14 + "furnizor ('ro')" + kCL14Tail}},
      {"both in Bucharest without a sector",
       [](Input& in) {
         // The county is recognised as Bucharest with and without diacritics. Both parties lack a
         // sector here, but only the supplier's error is expected.
         in.supplier.county = "București";
         in.supplier.city = "București";
         in.customer.county = "Bucuresti";
         in.customer.city = "București";
       },
       {kBR100}},
      {"supplier's sector in its address",
       [](Input& in) {
         // A sector found in the street address satisfies the supplier's rule, and now the buyer's
         // error comes through.
         in.supplier.county = "București";
         in.supplier.address = "Str. Mare 1, Sector 2";
         in.customer.county = "Bucuresti";
       },
       {kBR101}},
      {"Bucharest buyer without county", [](Input& in) {
         // With country DE, neither the county rule nor the sector rule applies, even though the
         // city reads București.
         in.customer.county = std::nullopt;
         in.customer.country = "DE";
         in.customer.city = "București";
       }, {}},
  };
  check_cases(cases);
}

// The official code lists and the lengths the official rules allow, each on
// both sides of its limit; lengths count characters of the text as written.
TEST(UblCiusRo, CodeListAndLengthRules) {
  auto len = [](const std::string& rule, const std::string& what, int n, int max) {
    // Romanian puts "de" before the noun when the last two digits are 00 or at least 20. So 200
    // gives "200 de caractere" and 151 gives "151 de caractere", while 201 and 215 give
    // "caractere" alone.
    auto chars = [](int k) { return std::to_string(k) + (k % 100 == 0 || k % 100 >= 20 ? " de caractere" : " caractere"); };
    return "[" + rule + "] " + what + " are " + chars(n) + "; e-Factura acceptă cel mult " + chars(max) + ".";
  };
  // Repeats a piece, not a byte. "ă" takes two bytes in UTF-8, so 100 copies are 200 bytes but 100
  // characters, which shows that the limit of 100 counts characters.
  auto repeat = [](const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
  };
  // Begins with the closing quote because the rows put it straight after the county code.
  const std::string county_hint =
      "' nu există în lista ISO 3166-2:RO. Folosiți numele județului (ex. Cluj, Ilfov) sau sectorul pentru București "
      "(ex. Sector 3).";
  const std::string br61 =
      " (transfer bancar) cere contul IBAN al furnizorului pe factură. Completați IBAN-ul companiei sau alegeți alt "
      "mod de plată.";
  // Rows that capture by reference use the local helper repeat, so the table has to be run inside
  // this test while that helper still exists. A country code is trimmed before the lookup, hence "
  // DE " passes.
  const std::vector<Case> cases = {
      {"foreign buyer with a code", [](Input& in) { in.customer.country = " DE "; }, {}},
      {"the code the rules give Kosovo", [](Input& in) { in.customer.country = "1A"; }, {}},
      {"country names and lower case",
       [](Input& in) {
         // Both parties are wrong, but one error names them both. Lower-case "ro" is rejected here
         // although the county rule reads it as Romania.
         in.supplier.country = "Germania";
         in.customer.country = "ro";
       },
       {kCL14 + "furnizor ('Germania'); cumpărător ('ro')" + kCL14Tail}},
      {"county codes of the list", [](Input& in) { in.customer.county = "ro-cj"; }, {}},
      {"county codes of the right form that do not exist",
       [&](Input& in) {
         // County codes are trimmed and upper-cased before the lookup, and the message quotes the
         // result: "ro-xx" becomes 'RO-XX'. Unlike unknown county names, which share one
         // BR-RO-110, bad codes give one error per party, 110 for the supplier and 111 for the
         // buyer.
         in.supplier.county = "ro-xx";
         in.customer.county = " RO-SI";
       },
       {"[BR-RO-110] Codul de județ al furnizorului 'RO-XX" + county_hint,
        "[BR-RO-111] Codul de județ al cumpărătorului 'RO-SI" + county_hint}},
      {"a foreign buyer's region is not judged", [](Input& in) {
         // The same RO-SI that fails for a Romanian buyer passes here, because the county list
         // applies to Romanian addresses only.
         in.customer.country = "DE";
         in.customer.county = "RO-SI";
       }, {}},
      {"a currency of the list", [](Input& in) {
         in.invoice.currency = "EUR";
         // A currency other than RON needs a positive rate; without it BR-RO-028 would appear and
         // blur what the row checks.
         in.invoice.exchange_rate = 4.97;
       }, {}},
      {"a currency of the right form that does not exist",
       [](Input& in) {
         // Three capital letters satisfy the form check BR-RO-027, so it is the list lookup that
         // fails. The rate is set to keep BR-RO-028 out.
         in.invoice.currency = "LEI";
         in.invoice.exchange_rate = 1.0;
       },
       {"[BR-CL-04] Codul monedei 'LEI' nu există în lista ISO 4217. Folosiți codul oficial al monedei (ex. RON, EUR, "
        "USD)."}},
      {"credit transfer without an account",
       [](Input& in) {
         // Means 30 and 58 both require the supplier's account. This row leaves it absent and the
         // next one sets it to an empty text, and both count as no account. Means 48 passes
         // without one.
         in.supplier.iban = std::nullopt;
         in.invoice.payment_means_code = "30";
       },
       {"[BR-61] Modul de plată 30" + br61}},
      {"SEPA transfer with an empty account",
       [](Input& in) {
         in.supplier.iban = "";
         in.invoice.payment_means_code = "58";
       },
       {"[BR-61] Modul de plată 58" + br61}},
      {"card payment needs no account",
       [](Input& in) {
         in.supplier.iban = std::nullopt;
         in.invoice.payment_means_code = "48";
       },
       {}},
      {"a buyer's VAT identifier without a country prefix",
       [](Input& in) {
         // The buyer is a VAT payer, so the code goes out as a VAT identifier and must start with
         // a country prefix. QQ is not one. Two rows below, the same code passes once vat_payer is
         // false.
         in.customer.country = "DE";
         in.customer.cui = "QQ123456";
       },
       {"[BR-CO-09] Codul de TVA al cumpărătorului ('QQ123456') nu începe cu prefixul de țară ISO 3166-1 (ex. RO, DE, "
        "FR). Corectați CIF-ul clientului."}},
      {"Greece writes EL", [](Input& in) {
         // The Greek VAT prefix EL differs from the ISO country code GR, so it has to be accepted
         // as an exception to the prefix list.
         in.customer.country = "GR";
         in.customer.cui = "EL123456789";
       }, {}},
      {"no identifier is written for a buyer that is not a VAT payer", [](Input& in) {
         in.customer.country = "DE";
         in.customer.cui = "QQ123456";
         in.customer.vat_payer = false;
       }, {}},
      {"item name of 100 letters with diacritics", [&](Input& in) { in.lines[0].name = repeat("ă", 100); }, {}},
      {"item name of 101 characters",
       [&](Input& in) { in.lines[0].name = repeat("x", 101); },
       {"[BR-RO-L1024] Liniile 1 au denumirea mai lungă de 100 de caractere, cât acceptă e-Factura. Scurtați "
        "denumirea produsului/serviciului."}},
      {"white space inside a name counts once",
       [&](Input& in) { in.lines[0].name = "  " + repeat("x", 49) + " \t\n  " + repeat("y", 50) + "  "; }, {}},
      {"item description of 200 and of 201 characters",
       [&](Input& in) {
         in.lines.push_back(in.lines[0]);
         in.lines[0].description = repeat("d", 200);
         in.lines[1].description = repeat("d", 201);
         retotal(in);
       },
       {"[BR-RO-L212] Liniile 2 au descrierea mai lungă de 200 de caractere, cât acceptă e-Factura. Scurtați "
        "descrierea."}},
      {"names, streets and cities one over",
       [&](Input& in) {
         // Every text is over its limit: 200 for names, 150 for streets, 50 for cities. The errors
         // come for the supplier first and then the buyer, each in the order name, address, city.
         in.supplier.legal_name = repeat("N", 201);
         in.supplier.address = repeat("s", 151);
         in.supplier.city = repeat("c", 51);
         in.customer.legal_name = repeat("n", 215);
         in.customer.address = repeat("s", 151);
         in.customer.city = repeat("c", 51);
       },
       {len("BR-RO-L201", "Denumirea furnizorului", 201, 200), len("BR-RO-L151", "Adresa furnizorului", 151, 150),
        len("BR-RO-L0501", "Localitatea furnizorului", 51, 50), len("BR-RO-L203", "Denumirea cumpărătorului", 215, 200),
        len("BR-RO-L152", "Adresa cumpărătorului", 151, 150), len("BR-RO-L0502", "Localitatea cumpărătorului", 51, 50)}},
      {"names, streets and cities at their limits",
       [&](Input& in) {
         // The same fields at exactly 200, 150 and 50, which shows that the limits are inclusive.
         in.supplier.legal_name = repeat("N", 200);
         in.supplier.address = repeat("s", 150);
         in.supplier.city = repeat("c", 50);
         in.customer.legal_name = repeat("n", 200);
       },
       {}},
      {"a Bucharest city is written as its sector",
       [&](Input& in) {
         // Sixty characters would break the limit of 50, but for Bucharest the sector taken from
         // the address is written in place of the city. The length rule judges what is written,
         // not what was entered.
         in.customer.county = "București";
         in.customer.city = repeat("c", 60);
         in.customer.address = "Str. Lungă 1, Sector 2";
       },
       {}},
      {"invoice number over 200",
       [&](Input& in) { in.invoice.full_number = repeat("F", 196) + "-0007"; },
       {len("BR-RO-L155", "Numărul facturii", 201, 200)}},
      {"credited invoice number over 200",
       [&](Input& in) {
         set_line(in, 0, "-1", "100", "-100.00", "21", "-21.00");
         retotal(in);
         // Having a reference makes the invoice a credit note, so the line above is negative to
         // keep BR-RO-051 away. The count is 205 characters against 200.
         in.billing_reference = repeat("F", 205);
       },
       {len("BR-RO-L156", "Referința la factura stornată", 205, 200)}},
  };
  check_cases(cases);
}

TEST(UblCiusRo, HeaderAndCreditNoteRules) {
  const std::vector<Case> cases = {
      {"no lines",
       [](Input& in) {
         // Without lines the sum is 0, so the subtotal of 50.00 is also reported, with a
         // difference of 50.00. The total still equals 50 + 0, so the total rule has nothing to
         // add.
         in.lines.clear();
         in.invoice.subtotal_amount = "50.00";
         in.invoice.vat_amount = "0";
         in.invoice.total_amount = "50";
       },
       {"[BR-RO-020] Factura nu conține nicio linie. Adăugați cel puțin un produs/serviciu.",
        "[BR-RO-040] Suma subtotaluri linii (0,00) ≠ subtotal factură (50,00). Diferență: 50,00 RON."}},
      {"an invoice number without a digit",
       [](Input& in) { in.invoice.full_number = "FCT-A"; },
       {"[BR-RO-010] Numărul facturii 'FCT-A' trebuie să conțină cel puțin o cifră (0-9) pentru e-Factura."}},
      {"year zero is no date of the document",
       [](Input& in) { in.invoice.issue_date = "0000-12-15"; },
       {"[BR-RO-022] Data emiterii '0000-12-15' nu este în format ISO (YYYY-MM-DD)."}},
      {"number and dates",
       [](Input& in) {
         // A blank number gives the missing-number error and not the one about digits as well. The
         // due date is one day before the issue date, across a month end, and the message prints
         // both dates as day.month.year.
         in.invoice.full_number = " ";
         in.invoice.issue_date = "2025-03-01";
         in.invoice.due_date = "2025-02-28";
         in.invoice.number = -5;
       },
       {"[BR-RO-021] Numărul facturii (full_number) lipsește.",
        "[BR-RO-024] Data scadenței (28.02.2025) este înainte de data emiterii (01.03.2025). Scadența trebuie să fie "
        ">= data emiterii.",
        "[BR-RO-026] Numărul facturii (-5) trebuie să fie un întreg pozitiv."}},
      {"due date not ISO", [](Input& in) { in.invoice.due_date = "31.12.2025"; },
       {"[BR-RO-023] Data scadenței '31.12.2025' nu este în format ISO (YYYY-MM-DD)."}},
      {"impossible issue date",
       [](Input& in) {
         // The text has the right form but February has no 30th, so the check must know the
         // calendar and not just the pattern.
         in.invoice.issue_date = "2026-02-30";
         in.invoice.due_date = "2026-03-01";
       },
       {"[BR-RO-022] Data emiterii '2026-02-30' nu este în format ISO (YYYY-MM-DD)."}},
      {"series forms", [](Input& in) { in.invoice.series = "FCT-2025_Ă"; }, {}},
      {"series with slash", [](Input& in) { in.invoice.series = " F/1 "; },
       {"[BR-RO-025] Seria 'F/1' conține caractere invalide. Folosiți doar litere, cifre, '-' sau '_'."}},
      {"series of blanks", [](Input& in) { in.invoice.series = "   "; }, {"[BR-RO-025] Seria facturii lipsește."}},
      {"lower-case eur without rate", [](Input& in) { in.invoice.currency = "eur"; },
       {"[BR-RO-027] Codul monedei 'eur' invalid. Trebuie să fie cod ISO 4217 de 3 litere majuscule (ex. RON, EUR, "
        "USD).",
        "[BR-RO-028] Moneda facturii este 'eur' (diferită de RON) dar cursul de schimb lipsește. Introduceți cursul "
        "BNR valabil la data emiterii."}},
      {"lower-case ron", [](Input& in) { in.invoice.currency = "ron"; },
       {"[BR-RO-027] Codul monedei 'ron' invalid. Trebuie să fie cod ISO 4217 de 3 litere majuscule (ex. RON, EUR, "
        "USD)."}},
      {"EUR at rate 0",
       [](Input& in) {
         in.invoice.currency = "EUR";
         // A rate of zero is present but unusable, so the text differs from the one for an absent
         // rate. The value is printed with six decimals.
         in.invoice.exchange_rate = 0.0;
       },
       {"[BR-RO-028] Cursul de schimb pentru 'EUR' este invalid (0.000000). Cursul trebuie să fie un număr pozitiv "
        "(RON per 1 unitate de monedă străină)."}},
      {"credit note with empty reference",
       [](Input& in) {
         set_line(in, 0, "-1", "100", "-100.00", "21", "-21.00");
         retotal(in);
         // An empty reference still marks a credit note, but it names no invoice, hence BR-RO-050.
         // The quantity is negative, so BR-RO-051 does not follow.
         in.billing_reference = "";
       },
       {"[BR-RO-050] Factura storno (tip 381) necesită referință la factura originală (BillingReference). Refaceți "
        "storno-ul din detaliile facturii originale."}},
      {"credit note with a positive line",
       [](Input& in) {
         in.lines.push_back(testcases::make_line(2, {"Retur", "-1", "buc", "100", "21", "S"}));
         in.lines.push_back(testcases::make_line(3, {"Gratuit", "0", "buc", "5", "21", "S"}));
         retotal(in);
         in.billing_reference = "FCT-0001";
       },
       {"[BR-RO-031] Liniile 3 au cantitatea zero. Cantitatea trebuie să fie diferită de zero.",
        "[BR-RO-051] Factura storno trebuie să aibă cantități negative pe toate liniile. Liniile 1 au cantitate "
        "pozitivă."}},
      {"far due date",
       [](Input& in) {
         // 2027 has 365 days, so 2028-01-02 lies 366 days after the issue date and warns. The next
         // row ends one day earlier, at 365, and does not.
         in.invoice.issue_date = "2027-01-01";
         in.invoice.due_date = "2028-01-02";
       },
       {}, {"[W01] Scadența este la 366 zile de la emitere. Verificați dacă este corect."}},
      {"due date a year on", [](Input& in) {
         in.invoice.issue_date = "2027-01-01";
         in.invoice.due_date = "2028-01-01";
       }, {}},
  };
  check_cases(cases);
}

TEST(UblCiusRo, LineAndTotalsRules) {
  const std::vector<Case> cases = {
      {"lines without names, units, with a negative price",
       [](Input& in) {
         for (int i = 2; i <= 5; ++i) in.lines.push_back(testcases::make_line(i, {"X", "1", "buc", "10", "21", "S"}));
         in.lines[1].name = " ";
         in.lines[4].name = "";
         in.lines[2].unit = "";
         set_line(in, 3, "-1", "-10", "10.00", "21", "2.10");
         retotal(in);
       },
       {"[BR-RO-030] Liniile 2, 5 nu au denumire. Denumirea produsului/serviciului este obligatorie.",
        "[BR-RO-032] Liniile 3 nu au unitate de măsură. Unitatea este obligatorie.",
        "[BR-RO-033] Liniile 4 au prețul unitar negativ. Folosiți cantitate negativă pentru stornare, nu preț "
        "negativ."}},
      {"product rounding and the 0.01 tolerance",
       [](Input& in) {
         // 3 × 0.333 is 0.999, which rounds to 1.00 and matches the stored subtotal. The second
         // line stores 10.01 against 10.00, and a difference of exactly 0.01 is still accepted.
         set_line(in, 0, "3", "0.333", "1.00", "21", "0.21");
         in.lines.push_back(testcases::make_line(2, {"B", "1", "buc", "10.00", "21", "S"}));
         in.lines.back().subtotal_amount = "10.01";
         retotal(in);
       },
       {}},
      {"line subtotal and VAT off by more than a ban",
       [](Input& in) {
         // Here the difference is 0.02 and fails. The VAT is judged on the stored net, 10.02 × 21%
         // = 2.1042, which rounds to 2.10, so this line gets no VAT error.
         set_line(in, 0, "1", "10.00", "10.02", "21", "2.10");
         in.lines.push_back(testcases::make_line(2, {"B", "2", "buc", "50", "19", "S"}));
         // 100 × 19% is 19.00, so 19.02 fails for the line and again for its VAT group, which
         // contains no other line.
         in.lines.back().vat_amount = "19.02";
         retotal(in);
         // Issued before August 2025 so that the 19% rate brings no warning.
         in.invoice.issue_date = "2025-07-31";
         in.invoice.due_date = "2025-08-30";
       },
       {"[BR-RO-036] Subtotaluri linie incorecte (cantitate × preț ≠ subtotal): linia 1: calculat 10,00 ≠ stocat "
        "10,02.",
        "[BR-RO-037] Sume TVA linie incorecte (net × cotă TVA ≠ TVA stocat): linia 2: TVA calculat 19,00 ≠ TVA stocat "
        "19,02.",
        "[BR-RO-043] Defalcare TVA pe categorii incorectă: categoria S @ 19%: TVA calculat 19,00 ≠ TVA sumă linii "
        "19,02."}},
      {"credit-note line rounds the same way", [](Input& in) { set_line(in, 0, "-1", "100", "-100.00", "21", "-21.00");
         retotal(in); }, {}},
      {"unreadable quantity",
       [](Input& in) {
         // A quantity that cannot be read counts as zero. Price and amounts are set to 0 so they
         // agree with it, leaving the zero-quantity error and the zero-value warning.
         in.lines[0].quantity = "doi";
         in.lines[0].unit_price = "0";
         in.lines[0].subtotal_amount = "0";
         in.lines[0].vat_amount = "0";
         retotal(in);
       },
       {"[BR-RO-031] Liniile 1 au cantitatea zero. Cantitatea trebuie să fie diferită de zero."},
       {"[W02] Liniile 1 au valoare zero. Verificați dacă este intenționat."}},
      {"sums: 10.004 + 10.004 against 20.00 passes",
       [](Input& in) {
         // The lines add up to 20.008, which is 0.008 from 20.00 and within 0.01. The exact rule
         // BR-CO-10 is quiet too, which fits lines taken at two decimals: 10.00 + 10.00 = 20.00.
         // Category Z at 0% keeps VAT out of the comparison.
         set_line(in, 0, "1", "10.004", "10.004", "0", "0");
         in.lines[0].vat_category = "Z";
         in.lines.push_back(in.lines[0]);
         in.invoice.subtotal_amount = "20.00";
         in.invoice.vat_amount = "0";
         in.invoice.total_amount = "20.00";
       },
       {}},
      {"sums: against 19.99 fails by 0.02",
       [](Input& in) {
         set_line(in, 0, "1", "10.004", "10.004", "0", "0");
         in.lines[0].vat_category = "Z";
         in.lines.push_back(in.lines[0]);
         // The same lines against 19.99: the sum shows as 20.01 and the difference as 0.02, over
         // the tolerance. The total is lowered as well so that only the subtotal rule reports.
         in.invoice.subtotal_amount = "19.99";
         in.invoice.vat_amount = "0";
         in.invoice.total_amount = "19.99";
       },
       {"[BR-RO-040] Suma subtotaluri linii (20,01) ≠ subtotal factură (19,99). Diferență: 0,02 RON."}},
      {"total off by two bani",
       [](Input& in) { in.invoice.total_amount = "121.02"; },
       {"[BR-RO-042] Total factură (121,02) ≠ subtotal (100,00) + TVA (21,00) = 121,00."}},
      // Within the tolerance, but the written document must add up exactly.
      {"total off by one ban",
       [](Input& in) { in.invoice.total_amount = "121.01"; },
       {"[BR-CO-15] Totalul facturii (121,01) trebuie să fie egal exact cu valoarea netă plus TVA (121,00); "
        "e-Factura nu acceptă nicio diferență. Recalculați factura."}},
      {"subtotal off by one ban",
       [](Input& in) {
         in.invoice.subtotal_amount = "100.01";
         // Moved together with the subtotal, since 100.01 + 21.00 = 121.01. Otherwise the rule on
         // the total would report too.
         in.invoice.total_amount = "121.01";
       },
       {"[BR-CO-10] Suma valorilor nete ale liniilor (100,00) trebuie să fie egală exact cu valoarea netă a facturii "
        "(100,01); e-Factura nu acceptă nicio diferență. Recalculați factura."}},
      {"VAT off by one ban",
       [](Input& in) {
         in.invoice.vat_amount = "21.01";
         // 100.00 + 21.01 = 121.01, so the total agrees with the header and the VAT sum is the one
         // mismatch.
         in.invoice.total_amount = "121.01";
       },
       {"[BR-CO-14] Suma TVA pe categorii (21,00) trebuie să fie egală exact cu TVA-ul total al facturii (21,01); "
        "e-Factura nu acceptă nicio diferență. Recalculați factura."}},
      {"invoice VAT differs; message in RON whatever the currency",
       [](Input& in) {
         in.invoice.currency = "EUR";
         in.invoice.exchange_rate = 4.97;
         // One whole leu away from the lines' 21.00, so the tolerant rule BR-RO-041 reports, and
         // the exact rule BR-CO-14 does not repeat it.
         in.invoice.vat_amount = "20.00";
         in.invoice.total_amount = "120.00";
       },
       {"[BR-RO-041] Suma TVA linii (21,00) ≠ TVA total factură (20,00). Diferență: 1,00 RON."}},
      {"ten small lines: each line passes, the group does not",
       [](Input& in) {
         // Per line, 0.03 × 19% is 0.0057, which rounds to the stored 0.01. As a group, 0.30 × 19%
         // is 0.057, so 0.06, while the stored amounts add up to 0.10. The gap of 0.04 is visible
         // only when the lines are taken together.
         in.lines.clear();
         for (int i = 1; i <= 10; ++i) {
           in.lines.push_back(testcases::make_line(i, {"P", "1", "buc", "0.03", "19", "S"}));
           in.lines.back().vat_amount = "0.01";
         }
         retotal(in);
         in.invoice.issue_date = "2025-07-01";
         in.invoice.due_date = "2025-07-31";
       },
       {"[BR-RO-043] Defalcare TVA pe categorii incorectă: categoria S @ 19%: TVA calculat 0,06 ≠ TVA sumă linii "
        "0,10."}},
      {"19 and 19.00 are two groups",
       [](Input& in) {
         in.lines.clear();
         for (int i = 1; i <= 2; ++i) {
           // Groups are keyed by the rate as written, not by its value. Each group has net 1, so
           // 0.19 against 0.22; one merged group would have shown 0.38 against 0.44. The message
           // keeps the written form, 19% and 19,00%.
           in.lines.push_back(testcases::make_line(i, {"P", "1", "buc", "1", i == 1 ? "19" : "19.00", "S"}));
           in.lines.back().vat_amount = "0.22";
         }
         retotal(in);
         in.invoice.issue_date = "2025-07-01";
         in.invoice.due_date = "2025-07-31";
       },
       {"[BR-RO-037] Sume TVA linie incorecte (net × cotă TVA ≠ TVA stocat): linia 1: TVA calculat 0,19 ≠ TVA stocat "
        "0,22; linia 2: TVA calculat 0,19 ≠ TVA stocat 0,22.",
        "[BR-RO-043] Defalcare TVA pe categorii incorectă: categoria S @ 19%: TVA calculat 0,19 ≠ TVA sumă linii 0,22; "
        "categoria S @ 19,00%: TVA calculat 0,19 ≠ TVA sumă linii 0,22."}},
      // A category without VAT carries exactly none, even within the tolerance.
      {"one ban of VAT on an exempt line",
       [](Input& in) {
         // 0.01 is within the tolerance of the line and group rules, so those stay quiet and only
         // the rule that wants exactly zero reports it.
         set_line(in, 0, "1", "100", "100", "0", "0.01");
         in.lines[0].vat_category = "E";
         retotal(in);
       },
       {"[BR-E-09] TVA-ul liniilor cu categoria 'E' (scutit de TVA) trebuie să fie 0, dar suma lor este 0,01. "
        "Corectați TVA-ul liniilor."}},
      {"a line name the document cannot carry",
       [](Input& in) { in.lines[0].name = "\x01\x02"; },
       {"[BR-RO-030] Liniile 1 nu au denumire. Denumirea produsului/serviciului este obligatorie."}},
  };
  check_cases(cases);
}

TEST(UblCiusRo, VatCategoryAndRateRules) {
  // Returns a change that replaces the lines, numbers them from 1 and totals the invoice again.
  // The closure keeps its own copy of specs because it runs later, when the argument is gone.
  auto lines = [](std::vector<testcases::LineSpec> specs) {
    return [specs](Input& in) {
      in.lines.clear();
      int i = 1;
      for (const auto& s : specs) in.lines.push_back(testcases::make_line(i++, s));
      retotal(in);
    };
  };
  // Like lines, but the supplier is not a VAT payer and its code has no RO prefix. With buyer_code
  // false the buyer loses its code as well.
  auto non_payer_with = [](std::vector<testcases::LineSpec> specs, bool buyer_code = true) {
    return [specs, buyer_code](Input& in) {
      in.supplier.vat_payer = false;
      in.supplier.cui = "12345674";
      // The commas make all three assignments depend on the one if. The buyer must become an
      // individual, or the absent code would raise BR-RO-016 as well.
      if (!buyer_code) in.customer.cui = std::nullopt, in.customer.is_individual = true, in.customer.vat_payer = false;
      in.lines.clear();
      int i = 1;
      for (const auto& s : specs) in.lines.push_back(testcases::make_line(i++, s));
      retotal(in);
    };
  };
  // Lines with the unknown category 's', or with O at 19%, come out of make_line with no VAT
  // stored, so the line and group VAT errors follow the first one. Non-payer messages keep an
  // order of their own, not that of the lines: Z, AE, E, G are reported as G, E, AE, Z.
  const std::vector<Case> cases = {
      {"lower-case s", lines({{"A", "1", "buc", "100", "21", "s"}}),
       {"[BR-RO-034] Cod categorie TVA invalid: linia 1 ('s'). Valori permise: S, Z, E, AE, K, G, O.",
        "[BR-RO-037] Sume TVA linie incorecte (net × cotă TVA ≠ TVA stocat): linia 1: TVA calculat 21,00 ≠ TVA stocat "
        "0,00.",
        "[BR-RO-043] Defalcare TVA pe categorii incorectă: categoria s @ 21%: TVA calculat 21,00 ≠ TVA sumă linii "
        "0,00."}},
      {"S at 20 and E at 19",
       [](Input& in) {
         in.lines.push_back(testcases::make_line(2, {"B", "1", "buc", "10", "0", "E"}));
         in.lines[0].vat_rate = "20";
         in.lines[0].vat_amount = "20.00";
         in.lines[1].vat_rate = "19";
         retotal(in);
       },
       {"[BR-RO-035] Cote TVA incorecte pentru categorii: linia 1: categoria S trebuie să aibă cota TVA 5%, 9%, 11%, "
        "19% sau 21% (actual: 20%); linia 2: categoria E trebuie să aibă cota TVA 0% (actual: 19%).",
        "[BR-RO-037] Sume TVA linie incorecte (net × cotă TVA ≠ TVA stocat): linia 2: TVA calculat 1,90 ≠ TVA stocat "
        "0,00.",
        "[BR-RO-043] Defalcare TVA pe categorii incorectă: categoria E @ 19%: TVA calculat 1,90 ≠ TVA sumă linii "
        "0,00."}},
      {"S at 19.00 after August 2025 passes with a warning", [](Input& in) {
         // For the allowed rates "19.00" equals 19, although the grouping by written text treats
         // the two as different.
         in.lines[0].vat_rate = "19.00";
         in.lines[0].vat_amount = "19.00";
         retotal(in);
       }, {}, {kW04}},
      {"O and S from a VAT payer", lines({{"A", "1", "buc", "100", "0", "O"}, {"B", "1", "buc", "100", "21", "S"}}),
       {kO11, kO02}},
      {"O and S from a non-payer",
       non_payer_with({{"A", "1", "buc", "100", "0", "O"}, {"B", "1", "buc", "100", "21", "S"}}), {kO11, kS02}},
      {"only O from a non-payer", non_payer_with({{"A", "1", "buc", "100", "0", "O"}}), {}},
      {"O at 19 from a non-payer", non_payer_with({{"A", "1", "buc", "100", "19", "O"}}),
       {"[BR-RO-035] Cote TVA incorecte pentru categorii: linia 1: categoria O trebuie să aibă cota TVA 0% (actual: "
        "19%).",
        "[BR-RO-037] Sume TVA linie incorecte (net × cotă TVA ≠ TVA stocat): linia 1: TVA calculat 19,00 ≠ TVA stocat "
        "0,00.",
        "[BR-RO-043] Defalcare TVA pe categorii incorectă: categoria O @ 19%: TVA calculat 19,00 ≠ TVA sumă linii "
        "0,00.",
        kS02}},
      {"K and Z from a non-payer, buyer without code",
       non_payer_with({{"A", "1", "buc", "100", "0", "K"}, {"B", "1", "buc", "100", "0", "Z"}}, false),
       {non_payer("BR-IC-02", "K", "livrare intracomunitară scutită") + " " +
            non_payer("BR-Z-02", "Z", "cotă zero de TVA"),
        kIC02}},
      {"every listed category from a non-payer",
       non_payer_with({{"A", "1", "buc", "1", "0", "Z"}, {"B", "1", "buc", "1", "0", "AE"},
                       {"C", "1", "buc", "1", "0", "E"}, {"D", "1", "buc", "1", "0", "G"}}),
       {non_payer("BR-G-02", "G", "export în afara UE") + " " + non_payer("BR-E-02", "E", "scutit de TVA") + " " +
        non_payer("BR-AE-02", "AE", "taxare inversă") + " " + non_payer("BR-Z-02", "Z", "cotă zero de TVA")}},
      {"K from a payer to a buyer with a code", lines({{"A", "1", "buc", "100", "0", "K"}}), {}},
      {"rate warnings: 2025-07-31 at 19", [](Input& in) {
         // The last day on which 19% is expected to give no warning.
         in.invoice.issue_date = "2025-07-31";
         in.invoice.due_date = "2025-08-31";
         in.lines[0].vat_rate = "19";
         in.lines[0].vat_amount = "19.00";
         retotal(in);
       }, {}},
      {"rate warnings: 2026-07-31 at 9", [](Input& in) {
         // The 9% rate has a later limit than 19%: up to this day it draws only the housing
         // warning, and from the next day kW04 comes before it.
         in.invoice.issue_date = "2026-07-31";
         in.invoice.due_date = "2026-08-31";
         in.lines[0].vat_rate = "9";
         in.lines[0].vat_amount = "9.00";
         retotal(in);
       }, {}, {kW05}},
      {"rate warnings: 2026-08-01 at 9", [](Input& in) {
         in.invoice.issue_date = "2026-08-01";
         in.invoice.due_date = "2026-08-31";
         in.lines[0].vat_rate = "9";
         in.lines[0].vat_amount = "9.00";
         retotal(in);
       }, {}, {kW04, kW05}},
      {"rate warnings: 11 never warns", lines({{"A", "1", "buc", "100", "11", "S"}}), {}},
  };
  check_cases(cases);
}

TEST(UblCiusRo, EveryRuleRunsAndTheOrderIsFixed) {
  // One invoice breaks a rule in several sections at once, which shows that an early error does
  // not stop the later checks.
  Input in = base();
  in.supplier.cui = "X";
  in.customer.legal_name = "";
  in.invoice.series = "";
  in.lines[0].name = "";
  // Q is reported as an unknown category only; no rate error follows, as there is no rate to
  // expect for it.
  in.lines[0].vat_category = "Q";
  // Set but empty, this turns the invoice into a credit note. That yields BR-RO-050 for the
  // reference and BR-RO-051 for the positive line.
  in.billing_reference = "";
  in.supplier.county = "București";
  auto f = ubl::validate_cius_ro(in);
  std::vector<std::string> ids;
  // Keeps the text up to and including the first bracket. If a message had none, find would return
  // npos, adding 1 would wrap to 0 and the id would be empty, which fails the comparison below.
  for (const auto& e : f.errors) ids.push_back(e.substr(0, e.find(']') + 1));
  // The sequence goes from the parties to the header, the lines, the credit note and last the
  // Bucharest sector. Moving a check within the validator fails here even if its text is
  // unchanged.
  const std::vector<std::string> want = {"[BR-RO-010]", "[BR-RO-015]", "[BR-RO-025]", "[BR-RO-030]",
                                         "[BR-RO-034]", "[BR-RO-050]", "[BR-RO-051]", "[BR-RO-100]"};
  EXPECT_EQ(ids, want);
  // A second run on the same input must give identical lists, so the validator may not carry
  // anything over from one call to the next.
  auto again = ubl::validate_cius_ro(in);
  EXPECT_EQ(again.errors, f.errors);
  EXPECT_EQ(again.warnings, f.warnings);
}
