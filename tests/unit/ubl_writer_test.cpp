// The invoice document byte for byte: header, parties, VAT breakdown, lines,
// the RON tax total of foreign-currency invoices and the credit-note reference,
// with the code tables and writing primitives they rest on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "conformance/ubl_cases.h"
#include "invoices/invoice_xml.h"
#include "ubl/namespaces.h"
#include "ubl/primitives.h"
#include "ubl/writer.h"

using namespace tavorin;
using testcases::make_invoice;

namespace {

// Built from the library's own constants, so the expected root tag follows them if they change.
const std::string kNs = "<Invoice xmlns=\"" + std::string(ubl::kInvoiceNs) + "\" xmlns:cac=\"" +
                        std::string(ubl::kAggregateNs) + "\" xmlns:cbc=\"" + std::string(ubl::kBasicNs) + "\">";

// The text between the first `from` and the next `to` after it; "" when absent.
std::string between(const std::string& s, const std::string& from, const std::string& to) {
  // Returns an empty string both for a missing element and for an empty one, so tests that must
  // tell the two apart use count or find instead. Only the first occurrence of the opening text is
  // looked at.
  auto a = s.find(from);
  if (a == std::string::npos) return "";
  a += from.size();
  auto b = s.find(to, a);
  return b == std::string::npos ? "" : s.substr(a, b - a);
}

// Counts plain substrings, not elements: an element written once with start and end tags counts as
// 2, and a name contained in a longer one counts as well.
std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// One line of 1 x 100, so the default rate gives a VAT of 21.00 and a total of 121.00. Tests
// change single fields of the result and build the document again.
ubl::InvoiceXmlInput one_line(const std::string& rate = "21", const std::string& cat = "S") {
  return make_invoice({{"Servicii", "1", "buc", "100", rate, cat}});
}

}  // namespace

TEST(UblWriter, WholeDocumentOfASimpleInvoice) {
  auto in = one_line();
  const std::string expected =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kNs +
      "<cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:efactura.mfinante.ro:CIUS-RO:1.0.1"
      "</cbc:CustomizationID><cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>"
      "<cbc:ID>FCT-0007</cbc:ID><cbc:IssueDate>2026-12-15</cbc:IssueDate><cbc:DueDate>2027-01-14</cbc:DueDate>"
      "<cbc:InvoiceTypeCode listID=\"UNCL1001\">380</cbc:InvoiceTypeCode>"
      "<cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>"
      "<cac:AccountingSupplierParty><cac:Party><cac:PartyName><cbc:Name>Alfa Software SRL</cbc:Name></cac:PartyName>"
      "<cac:PostalAddress><cbc:StreetName>Str. Memorandumului 28</cbc:StreetName><cbc:CityName>Cluj-Napoca"
      "</cbc:CityName><cbc:CountrySubentity>RO-CJ</cbc:CountrySubentity><cac:Country><cbc:IdentificationCode>RO"
      "</cbc:IdentificationCode></cac:Country></cac:PostalAddress><cac:PartyTaxScheme><cbc:CompanyID>RO12345674"
      "</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme><cac:PartyLegalEntity>"
      "<cbc:RegistrationName>Alfa Software SRL</cbc:RegistrationName><cbc:CompanyID>RO12345674</cbc:CompanyID>"
      "</cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>"
      "<cac:AccountingCustomerParty><cac:Party><cac:PartyName><cbc:Name>Beta Comerț SA</cbc:Name></cac:PartyName>"
      "<cac:PostalAddress><cbc:StreetName>Bd. Independenței 12</cbc:StreetName><cbc:CityName>Iași</cbc:CityName>"
      "<cbc:CountrySubentity>RO-IS</cbc:CountrySubentity><cac:Country><cbc:IdentificationCode>RO"
      "</cbc:IdentificationCode></cac:Country></cac:PostalAddress><cac:PartyTaxScheme><cbc:CompanyID>RO18547290"
      "</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme><cac:PartyLegalEntity>"
      "<cbc:RegistrationName>Beta Comerț SA</cbc:RegistrationName><cbc:CompanyID>RO18547290</cbc:CompanyID>"
      "</cac:PartyLegalEntity></cac:Party></cac:AccountingCustomerParty>"
      "<cac:PaymentMeans><cbc:PaymentMeansCode>42</cbc:PaymentMeansCode><cac:PayeeFinancialAccount>"
      "<cbc:ID>RO49AAAA1B31007593840000</cbc:ID></cac:PayeeFinancialAccount></cac:PaymentMeans>"
      "<cac:TaxTotal><cbc:TaxAmount currencyID=\"RON\">21.00</cbc:TaxAmount><cac:TaxSubtotal>"
      "<cbc:TaxableAmount currencyID=\"RON\">100.00</cbc:TaxableAmount><cbc:TaxAmount currencyID=\"RON\">21.00"
      "</cbc:TaxAmount><cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21.00</cbc:Percent><cac:TaxScheme>"
      "<cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>"
      "<cac:LegalMonetaryTotal><cbc:LineExtensionAmount currencyID=\"RON\">100.00</cbc:LineExtensionAmount>"
      "<cbc:TaxExclusiveAmount currencyID=\"RON\">100.00</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount "
      "currencyID=\"RON\">121.00</cbc:TaxInclusiveAmount><cbc:PayableAmount currencyID=\"RON\">121.00"
      "</cbc:PayableAmount></cac:LegalMonetaryTotal>"
      "<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode=\"H87\">1.000000</cbc:InvoicedQuantity>"
      "<cbc:LineExtensionAmount currencyID=\"RON\">100.00</cbc:LineExtensionAmount><cac:Item><cbc:Description>"
      "Servicii</cbc:Description><cbc:Name>Servicii</cbc:Name><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID>"
      "<cbc:Percent>21.00</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory>"
      "</cac:Item><cac:Price><cbc:PriceAmount currencyID=\"RON\">100.00</cbc:PriceAmount></cac:Price></cac:InvoiceLine>"
      "</Invoice>";
  // Compares every byte, so element order, number formats and the absence of whitespace between
  // elements are all fixed here. Amounts have two decimals and the quantity six. Any intended
  // change in the writer's output has to be repeated in the text above.
  EXPECT_EQ(ubl::build_invoice_xml(in), expected);
}

// A credit note stays an Invoice document (type 380, negative quantities)
// that names the credited invoice: e-Factura refuses 381 in an Invoice.
TEST(UblWriter, CreditNoteTypeCodeAndBillingReference) {
  struct Row {
    std::optional<std::string> ref;
    std::string code, block;
  };
  // No reference and an empty reference differ: the first writes no block, the second writes the
  // block with an empty ID. The type code is 380 in all three rows.
  const Row rows[] = {
      {std::nullopt, "380", ""},
      {"FCT-0001", "380", "<cac:BillingReference><cac:InvoiceDocumentReference><cbc:ID>FCT-0001</cbc:ID>"},
      {"", "380", "<cac:BillingReference><cac:InvoiceDocumentReference><cbc:ID></cbc:ID>"},
  };
  for (const auto& r : rows) {
    auto in = one_line();
    in.billing_reference = r.ref;
    const std::string xml = ubl::build_invoice_xml(in);
    EXPECT_EQ(between(xml, "<cbc:InvoiceTypeCode listID=\"UNCL1001\">", "<"), r.code);
    if (r.block.empty()) {
      EXPECT_EQ(count(xml, "BillingReference"), 0u);
    } else {
      // Right after the currency, before the supplier; no issue date of the credited invoice.
      EXPECT_NE(xml.find("</cbc:DocumentCurrencyCode>" + r.block + "</cac:InvoiceDocumentReference>"
                         "</cac:BillingReference><cac:AccountingSupplierParty>"),
                std::string::npos);
      // The two matches are the start and end tags of the invoice's own date, so the reference
      // block holds none.
      EXPECT_EQ(count(xml, "IssueDate"), 2u);
    }
  }
  // Where the reference comes from when the credited invoice is not at hand.
  const std::pair<std::optional<std::string>, std::optional<std::string>> notes[] = {
      {"STORNO_OF:F-0001|motiv", "F-0001"}, {"STORNO_OF:F-0001", "F-0001"}, {"STORNO_OF:", ""},
      {"storno_of:F-0001", std::nullopt},  {"Nota STORNO_OF:F-1", std::nullopt}, {std::nullopt, std::nullopt},
  };
  // The marker must stand at the very start and in capitals, and the reference ends at the first
  // vertical bar. With nothing after the marker the result is an empty text, not nullopt, which
  // leads to the empty ID block tested above.
  for (const auto& [n, want] : notes) EXPECT_EQ(invoicing::storno_reference_from_notes(n), want) << n.value_or("(none)");
}

TEST(UblWriter, ForeignCurrencyGetsATaxCurrencyAndARonTaxTotal) {
  struct Row {
    std::string currency;
    std::optional<double> rate;
    std::string ron_total;  // "" when there is no second total
  };
  // 19.00 x 4.9752 = 94.5288, written as 94.53. A missing, zero, negative or NaN rate still
  // produces the second total, but with the unconverted 19.00. The lower-case ron counts as RON,
  // so its rate is ignored and no second total appears.
  const Row rows[] = {
      {"EUR", 4.9752, "94.53"},
      {"EUR", std::nullopt, "19.00"},
      {"EUR", 0.0, "19.00"},
      {"EUR", -4.9, "19.00"},
      {"EUR", std::numeric_limits<double>::quiet_NaN(), "19.00"},
      {"ron", 4.9752, ""},
      {"RON", std::nullopt, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.currency);
    auto in = make_invoice({{"Servicii", "1", "buc", "100", "19", "S"}}, r.currency, r.rate);
    const std::string xml = ubl::build_invoice_xml(in);
    EXPECT_EQ(between(xml, "<cbc:DocumentCurrencyCode>", "<"), r.currency);  // as stored
    if (r.ron_total.empty()) {
      // A RON invoice must have neither the tax currency nor the second total.
      EXPECT_EQ(count(xml, "TaxCurrencyCode"), 0u);
      EXPECT_EQ(count(xml, "<cac:TaxTotal>"), 1u);
    } else {
      EXPECT_NE(xml.find("</cbc:DocumentCurrencyCode><cbc:TaxCurrencyCode>RON</cbc:TaxCurrencyCode>"),
                std::string::npos);
      // The RON total contains nothing but its amount: the match runs from the end of the first
      // total straight through to the monetary totals, so a subtotal in between would break it.
      EXPECT_NE(xml.find("</cac:TaxTotal><cac:TaxTotal><cbc:TaxAmount currencyID=\"RON\">" + r.ron_total +
                         "</cbc:TaxAmount></cac:TaxTotal><cac:LegalMonetaryTotal>"),
                std::string::npos);
      // The first total stays in the invoice's own currency whatever the rate is.
      EXPECT_EQ(between(xml, "<cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">", "<"), "19.00");
    }
  }
}

TEST(UblWriter, TaxSubtotalsAreGroupedAndOrderedByRateText) {
  auto in = make_invoice({{"A", "1", "buc", "100", "21", "S"},
                          {"B", "1", "buc", "10.004", "9", "S"},
                          {"C", "1", "buc", "50", "21.0", "S"},
                          {"D", "1", "buc", "20", "5", "S"},
                          {"E", "1", "buc", "30", "19", "S"},
                          {"F", "1", "buc", "40", "0", "K"},
                          {"G", "1", "buc", "60", "0", "AE"},
                          {"H", "1", "buc", "70", "21", "s"}});
  in.invoice.vat_amount = "1.23";  // the stored total is written as it is
  const std::string tax = between(ubl::build_invoice_xml(in), "<cac:TaxTotal>", "</cac:TaxTotal>");
  // The writer does not recompute the total from the lines, whose VAT adds up to far more than
  // 1.23.
  EXPECT_EQ(between(tax, "<cbc:TaxAmount currencyID=\"RON\">", "<"), "1.23");
  std::vector<std::string> order;
  for (std::size_t p = tax.find("<cac:TaxSubtotal>"); p != std::string::npos;
       p = tax.find("<cac:TaxSubtotal>", p + 1)) {
    // Cuts out one subtotal at a time; otherwise a field missing in one would be read from the
    // next.
    const std::string st = tax.substr(p, tax.find("</cac:TaxSubtotal>", p) - p);
    order.push_back(between(st, "<cbc:Percent>", "<") + "/" + between(st, "<cac:TaxCategory><cbc:ID>", "<") + "/" +
                    between(st, "<cbc:TaxableAmount currencyID=\"RON\">", "<"));
  }
  // Groups are ordered by the rate as text, so 5.00 and 9.00 come after 21.00, and then by
  // category. The rates 21 and 21.0 share a text and add up to 150.00, while S and s stay apart
  // because case matters. The base of 10.004 is written as 10.00.
  const std::vector<std::string> want = {"0.00/AE/60.00", "0.00/K/40.00", "19.00/S/30.00", "21.00/S/150.00",
                                         "21.00/s/70.00", "5.00/S/20.00",  "9.00/S/10.00"};
  EXPECT_EQ(order, want);
}

TEST(UblWriter, ExemptionCodesAndPercentPerCategory) {
  struct Row {
    std::string cat, percent, code, reason;
  };
  // Category O is the only one here without a percent. Z has a percent but no exemption reason,
  // and the lower-case ae gets none either, because the category is matched with its exact case.
  const Row rows[] = {
      {"E", "0.00", "VATEX-EU-132", "Scutire fără drept de deducere"},
      {"AE", "0.00", "VATEX-EU-AE", "Taxare inversă"},
      {"G", "0.00", "VATEX-EU-G", "Export în afara UE"},
      {"K", "0.00", "VATEX-EU-IC", "Livrare intracomunitară"},
      {"O", "", "VATEX-EU-O", "În afara sferei TVA"},
      {"Z", "0.00", "", ""},
      {"ae", "0.00", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.cat);
    const std::string xml = ubl::build_invoice_xml(one_line("0", r.cat));
    const std::string tail = r.code.empty() ? "" :
        "<cbc:TaxExemptionReasonCode>" + r.code + "</cbc:TaxExemptionReasonCode><cbc:TaxExemptionReason>" + r.reason +
        "</cbc:TaxExemptionReason>";
    const std::string pct = r.percent.empty() ? "" : "<cbc:Percent>" + r.percent + "</cbc:Percent>";
    // Ends with the start of TaxScheme, so the match also fails when an element that should be
    // absent is written in between.
    const std::string cat = "<cbc:ID>" + r.cat + "</cbc:ID>" + pct + tail + "<cac:TaxScheme>";
    EXPECT_NE(xml.find("<cac:TaxCategory>" + cat), std::string::npos);
    // The line repeats the same category block as the tax breakdown, so both have to change
    // together.
    EXPECT_NE(xml.find("<cac:ClassifiedTaxCategory>" + cat), std::string::npos);
  }
}

TEST(UblWriter, LineFields) {
  auto in = make_invoice({{"Șurub <M8> & piuliță", "0.3333335", "Kg", "10.125", "21", "S"}});
  // The line's ID is the stored position, not its index in the list.
  in.lines[0].position = 7;
  in.lines[0].description = "";
  const std::string line = between(ubl::build_invoice_xml(in), "<cac:InvoiceLine>", "</cac:InvoiceLine>");
  EXPECT_EQ(between(line, "<cbc:ID>", "<"), "7");
  // The seventh decimal is rounded, taking 0.3333335 to 0.333334, and the unit is matched without
  // regard to case.
  EXPECT_NE(line.find("<cbc:InvoicedQuantity unitCode=\"KGM\">0.333334</cbc:InvoicedQuantity>"), std::string::npos);
  // An empty description is written as an empty element and is not replaced by the name. The angle
  // brackets and the ampersand in the name are escaped.
  EXPECT_NE(line.find("<cbc:Description></cbc:Description><cbc:Name>Șurub &lt;M8&gt; &amp; piuliță</cbc:Name>"),
            std::string::npos);
  // The unit price keeps the decimals it is stored with, up to six.
  EXPECT_NE(line.find("<cbc:PriceAmount currencyID=\"RON\">10.125</cbc:PriceAmount>"), std::string::npos);
  // A price gets at least two decimals and at most six: 10.5 is padded to 10.50, 10.125 stays as
  // it is, and 1.2345675 is rounded to 1.234568. Spaces are trimmed, and text that is not a number
  // becomes 0.00 without an error.
  const std::pair<std::string, std::string> prices[] = {{"10", "10.00"},         {"10.5", "10.50"},
                                                        {"10.125", "10.125"},   {"0.000001", "0.000001"},
                                                        {"1.2345675", "1.234568"}, {" 7.10 ", "7.10"},
                                                        {"x", "0.00"}};
  for (const auto& [p, want] : prices) EXPECT_EQ(ubl::price_text(p), want) << p;

  // Unlike prices, quantities have exactly six decimals, and negative ones keep their sign, which
  // credit notes rely on.
  const std::pair<std::string, std::string> quantities[] = {
      {"2", "2.000000"}, {"1.5", "1.500000"}, {"-1", "-1.000000"}, {" 3 ", "3.000000"}, {"x", "0.000000"}};
  for (const auto& [q, want] : quantities) EXPECT_EQ(ubl::quantity_text(q), want) << q;
}

TEST(UblWriter, UnitCodes) {
  // Matching ignores case, also for Romanian letters, but does not trim or collapse spaces: a
  // space before kg or a double space in metru cub misses the table. Any miss, the empty unit
  // included, gives H87, so an unknown unit is written as pieces without a warning.
  const std::pair<std::string, std::string> rows[] = {
      {"buc", "H87"},   {"Buc", "H87"},      {"BUC.", "H87"},         {"Bucată", "H87"}, {"pcs", "H87"},
      {"", "H87"},      {"xyz", "H87"},      {"Oră", "HUR"},          {"ORE", "HUR"},    {"h", "HUR"},
      {"Kg", "KGM"},    {" kg", "H87"},      {"Metru Pătrat", "MTK"}, {"mp", "MTK"},     {"Metru Cub", "MTQ"},
      {"mc", "MTQ"},    {"LUNĂ", "MON"},     {"month", "MON"},        {"Pereche", "PR"}, {"TONĂ", "TNE"},
      {"zile", "DAY"},  {"ml", "MLT"},       {"km", "KMT"},           {"set", "SET"},    {"litri", "LTR"},
      {"grame", "GRM"}, {"metru  cub", "H87"}, {"m²", "H87"},
  };
  for (const auto& [unit, code] : rows) EXPECT_EQ(ubl::unit_code(unit), code) << unit;
}

TEST(UblWriter, TheBuyersPostalCodeHasItsOwnElement) {
  // Category K is chosen because it makes the writer add the delivery address, so both places that
  // carry the postal code are covered.
  auto in = one_line("0", "K");
  in.customer.country = "DE";
  in.customer.cui = "DE123456789";
  in.customer.vat_payer = true;
  in.customer.county = std::nullopt;
  in.customer.address = "Hauptstraße 1";
  in.customer.city = "Berlin";
  in.customer.postal_code = " 10115 ";
  const std::string xml = ubl::build_invoice_xml(in);
  const std::string buyer = between(xml, "<cac:AccountingCustomerParty>", "</cac:PostalAddress>");
  // The code is trimmed and stands between city and country. With no county stored, the buyer's
  // postal address has no CountrySubentity, whereas the delivery address below fills it with the
  // country.
  EXPECT_NE(buyer.find("<cbc:StreetName>Hauptstraße 1</cbc:StreetName><cbc:CityName>Berlin</cbc:CityName>"
                       "<cbc:PostalZone>10115</cbc:PostalZone><cac:Country>"),
            std::string::npos)
      << buyer;
  // The delivery address of an intra-community supply is the buyer's, with its code.
  EXPECT_NE(xml.find("<cbc:CityName>Berlin</cbc:CityName><cbc:PostalZone>10115</cbc:PostalZone>"
                     "<cbc:CountrySubentity>DE</cbc:CountrySubentity>"),
            std::string::npos)
      << xml;
  // None typed: no element.
  in.customer.postal_code = "  ";
  // A code of spaces counts as none. The search runs over the whole document, so it covers the
  // postal and the delivery address.
  EXPECT_EQ(ubl::build_invoice_xml(in).find("PostalZone"), std::string::npos);
}

TEST(UblWriter, CountyCodesAndBucharestSectors) {
  // Matching ignores case, diacritics and outer spaces, takes a hyphen for a space, and accepts
  // the bare code as well as the RO- form. A text that is not recognised comes back instead of
  // failing: Bavaria stays Bavaria, and RO-ZZ is passed on although no county name maps to it.
  const std::pair<std::string, std::string> counties[] = {
      {"Cluj", "RO-CJ"},          {"  CLUJ ", "RO-CJ"},       {"cj", "RO-CJ"},         {"ro-cj", "RO-CJ"},
      {"Iași", "RO-IS"},          {"Iasi", "RO-IS"},          {"IS", "RO-IS"},         {"Vâlcea", "RO-VL"},
      {"Vîlcea", "RO-VL"},        {"Valcea", "RO-VL"},        {"Satu-Mare", "RO-SM"},  {"Satu Mare", "RO-SM"},
      {"Dâmbovița", "RO-DB"},     {"Bistrița-Năsăud", "RO-BN"}, {"Municipiul București", "RO-B"},
      {"Bucuresti", "RO-B"},      {"B", "RO-B"},              {"Sector 4", "RO-B"},    {"Ilfov-București", "RO-B"},
      {"Ilfov", "RO-IF"},         {"RO-ZZ", "RO-ZZ"},         {" RO-1 ", "RO-1"},      {"Bavaria", "Bavaria"},
      {"București Sectorul 2", "București Sectorul 2"},       {"", ""},
  };
  for (const auto& [in, want] : counties) EXPECT_EQ(ubl::county_code(in), want) << in;

  struct S {
    std::string county, city, address, code, want;
  };
  // A sector is looked for only when the code is RO-B, and the county comes before the city:
  // Sector 2 with Sector 6 gives SECTOR2. The word must be sector, followed by dots or spaces and
  // a digit. Sectorul 2 does not match, and neither does 7, as Bucharest has six sectors; the city
  // is then returned unchanged.
  const S sectors[] = {
      {"Bucuresti", "București", "Str. X nr. 1, sector 3", "RO-B", "SECTOR3"},
      {"Bucuresti", "Sector.5", "", "RO-B", "SECTOR5"},
      {"Bucuresti", "București", "Sectorul 2", "RO-B", "București"},
      {"Sector 2", "Sector 6", "", "RO-B", "SECTOR2"},
      {"București", "sector.  2", "", "RO-B", "SECTOR2"},
      {"Sector 7", "Sector 7", "Sector 7", "RO-B", "Sector 7"},
      {"Cluj", "Cluj-Napoca", "Sector 3", "RO-CJ", "Cluj-Napoca"},
  };
  for (const auto& s : sectors)
    EXPECT_EQ(ubl::city_name_with_sector(s.county, s.city, s.address, s.code), s.want) << s.city;

  // A Bucharest buyer: SECTOR3 as the city, RO-B as the subdivision.
  auto in = one_line();
  in.customer.county = "Municipiul București";
  in.customer.city = "București";
  in.customer.address = "Str. Lungă 5, Sector 3";
  const std::string buyer = between(ubl::build_invoice_xml(in), "<cac:AccountingCustomerParty>", "</cac:PostalAddress>");
  // The sector comes from the address, and the street number 5 in front of it is not mistaken for
  // one.
  EXPECT_NE(buyer.find("<cbc:CityName>SECTOR3</cbc:CityName><cbc:CountrySubentity>RO-B</cbc:CountrySubentity>"),
            std::string::npos);
}

TEST(UblWriter, PartyTaxSchemesAndLegalEntities) {
  // Cuts out one party's block, so that a check on the supplier cannot be met by the same text in
  // the buyer's block, or the other way round.
  auto supplier_of = [](const ubl::InvoiceXmlInput& in) {
    return between(ubl::build_invoice_xml(in), "<cac:AccountingSupplierParty>", "</cac:AccountingSupplierParty>");
  };
  auto buyer_of = [](const ubl::InvoiceXmlInput& in) {
    return between(ubl::build_invoice_xml(in), "<cac:AccountingCustomerParty>", "</cac:AccountingCustomerParty>");
  };
  {  // the supplier's prefix is normalised in its tax scheme and kept as stored in its legal entity
    auto in = one_line();
    in.supplier.cui = " ro12345674 ";
    const auto s = supplier_of(in);
    // Only this copy is trimmed and upper-cased. The legal entity's copy keeps even its spaces,
    // which matters to the reader, because it falls back to that copy when there is no tax scheme.
    EXPECT_NE(s.find("<cac:PartyTaxScheme><cbc:CompanyID>RO12345674</cbc:CompanyID>"), std::string::npos);
    EXPECT_NE(s.find("<cbc:CompanyID> ro12345674 </cbc:CompanyID></cac:PartyLegalEntity>"), std::string::npos);
  }
  {  // not a VAT payer, or an invoice outside the scope of VAT: no supplier tax scheme
    auto in = one_line();
    in.supplier.vat_payer = false;
    EXPECT_EQ(count(supplier_of(in), "PartyTaxScheme"), 0u);
    auto o = one_line("0", "O");
    // Category O removes the tax scheme from both parties, even from one marked as a VAT payer.
    // The supplier's code remains in its legal entity, so the document still identifies it.
    EXPECT_EQ(count(supplier_of(o), "PartyTaxScheme"), 0u);
    EXPECT_EQ(count(buyer_of(o), "PartyTaxScheme"), 0u);
    EXPECT_NE(supplier_of(o).find("<cbc:CompanyID>RO12345674</cbc:CompanyID></cac:PartyLegalEntity>"),
              std::string::npos);
  }
  {  // a private person gets thirteen zeros, a company without a code nothing
    auto in = one_line();
    in.customer.cui = std::nullopt;
    in.customer.is_individual = true;
    // The zeros are written in the legal entity only; no tax scheme is built from them.
    EXPECT_NE(buyer_of(in).find("</cbc:RegistrationName><cbc:CompanyID>0000000000000</cbc:CompanyID>"),
              std::string::npos);
    EXPECT_EQ(count(buyer_of(in), "PartyTaxScheme"), 0u);
    in.customer.is_individual = false;
    // The name occurs in the tax scheme and in the legal entity, so zero matches means that it is
    // left out of both.
    EXPECT_EQ(count(buyer_of(in), "CompanyID"), 0u);
  }
  {  // an intra-community supply names the buyer's VAT code even when it is not marked as a payer
    auto in = one_line("0", "K");
    in.customer.vat_payer = false;
    in.customer.cui = "123456789";
    in.customer.country = "de";
    const auto b = buyer_of(in);
    // The country is upper-cased to serve as the prefix of the VAT code, while the address below
    // still shows de as stored.
    EXPECT_NE(b.find("<cac:PartyTaxScheme><cbc:CompanyID>DE123456789</cbc:CompanyID>"), std::string::npos);
    const std::string xml = ubl::build_invoice_xml(in);
    // The delivery block stands between the buyer and the payment means, and its date equals the
    // invoice's issue date.
    EXPECT_NE(xml.find("</cac:AccountingCustomerParty><cac:Delivery><cbc:ActualDeliveryDate>2026-12-15"
                       "</cbc:ActualDeliveryDate><cac:DeliveryLocation><cac:Address><cbc:StreetName>"
                       "Bd. Independenței 12</cbc:StreetName><cbc:CityName>Iași</cbc:CityName><cbc:CountrySubentity>"
                       "RO-IS</cbc:CountrySubentity><cac:Country>"
                       "<cbc:IdentificationCode>de</cbc:IdentificationCode></cac:Country></cac:Address>"
                       "</cac:DeliveryLocation></cac:Delivery><cac:PaymentMeans>"),
              std::string::npos);
    in.customer.county = std::nullopt;
    // The delivery address always gets a subdivision in these cases: without a county, the country
    // as stored takes its place.
    EXPECT_NE(ubl::build_invoice_xml(in).find("<cbc:CountrySubentity>de</cbc:CountrySubentity><cac:Country>"
                                              "<cbc:IdentificationCode>de</cbc:IdentificationCode></cac:Country>"
                                              "</cac:Address></cac:DeliveryLocation>"),
              std::string::npos);
    // The category is compared with its exact case, so a lower-case k adds no delivery block.
    EXPECT_EQ(count(ubl::build_invoice_xml(one_line("0", "k")), "Delivery"), 0u);
    // A Bucharest delivery address names its sector as the postal address does.
    in.customer.country = "RO";
    in.customer.county = "București";
    in.customer.address = "Str. Mare 3, Sector 4";
    EXPECT_NE(ubl::build_invoice_xml(in).find("<cac:DeliveryLocation><cac:Address><cbc:StreetName>Str. Mare 3, Sector "
                                              "4</cbc:StreetName><cbc:CityName>SECTOR4</cbc:CityName>"
                                              "<cbc:CountrySubentity>RO-B</cbc:CountrySubentity>"),
              std::string::npos);
  }
  {  // the buyer's address parts are left out one by one
    auto in = one_line();
    in.customer.address = in.customer.city = in.customer.county = std::nullopt;
    // With address, city and county all missing, only the country is left in the postal address.
    EXPECT_NE(buyer_of(in).find("<cac:PostalAddress><cac:Country><cbc:IdentificationCode>RO</cbc:IdentificationCode>"
                                "</cac:Country></cac:PostalAddress>"),
              std::string::npos);
    in.supplier.city = "";
    // The supplier's city behaves differently from the buyer's: an empty one still produces its
    // element.
    EXPECT_NE(supplier_of(in).find("<cbc:CityName></cbc:CityName>"), std::string::npos);
  }
  struct Id {
    std::optional<std::string> cui;
    std::string country, want;
  };
  // The code is trimmed and upper-cased, and the country is put in front unless the code already
  // begins with it: de123 with DE stays DE123, while 1 with AT becomes AT1. An empty country
  // counts as RO. Spaces inside the code are kept, as in RO 123.
  const Id ids[] = {{"de123", "DE", "DE123"},       {" ro 123 ", "RO", "RO 123"}, {"123456789", "de", "DE123456789"},
                    {"18547290", " ro ", "RO18547290"}, {"18547290", "", "RO18547290"}, {"1", "AT", "AT1"}};
  for (const auto& i : ids) {
    ubl::Customer k;
    k.cui = i.cui;
    k.country = i.country;
    EXPECT_EQ(ubl::customer_vat_identifier(k), i.want) << i.cui.value_or("");
  }
}

TEST(UblWriter, CashVatNoteIbanAndOneLine) {
  auto in = one_line("21", " S ");
  in.supplier.cash_vat = true;
  // The spaces around the category do not hide it: the line still counts as S and the note is
  // written, between the type code and the currency.
  EXPECT_NE(ubl::build_invoice_xml(in).find(
                "</cbc:InvoiceTypeCode><cbc:Note>TVA la încasare</cbc:Note><cbc:DocumentCurrencyCode>"),
            std::string::npos);
  auto z = make_invoice({{"A", "1", "buc", "1", "0", "Z"}, {"B", "1", "buc", "1", "0", "E"}});
  z.supplier.cash_vat = true;
  // Cash VAT alone is not enough: with only Z and E lines there is no note.
  EXPECT_EQ(count(ubl::build_invoice_xml(z), "Note"), 0u);

  auto no_iban = one_line();
  no_iban.supplier.iban = "";
  // With an empty IBAN the account element is left out entirely, instead of being written with an
  // empty ID.
  EXPECT_EQ(count(ubl::build_invoice_xml(no_iban), "PayeeFinancialAccount"), 0u);
  no_iban.supplier.iban = "RO49 AAAA 1B31";
  // The IBAN is written as stored; its spaces are not removed.
  EXPECT_NE(ubl::build_invoice_xml(no_iban).find("<cbc:ID>RO49 AAAA 1B31</cbc:ID>"), std::string::npos);

  // No line breaks of its own; a form feed in a name is dropped, a line feed kept.
  auto odd = one_line();
  // The space after the form feed escape also ends it. A letter from A to F in that place would be
  // read as part of the hex number.
  odd.customer.legal_name = "Beta\x0C SA \"Nord\" & 'Sud'";
  odd.lines[0].name = "Rând1\nRând2";
  const std::string xml = ubl::build_invoice_xml(odd);
  // Only the name was changed, yet the line feed appears twice, because Description repeats the
  // name when the line has no description of its own.
  EXPECT_EQ(count(xml, "\n"), 2u);  // Description and Name
  EXPECT_NE(xml.find("<cbc:Name>Beta SA &quot;Nord&quot; &amp; &apos;Sud&apos;</cbc:Name>"), std::string::npos);
  EXPECT_EQ(xml.compare(0, 3, "\xEF\xBB\xBF"), 0);
}

TEST(UblWriter, AmountPrimitives) {
  // Halves are rounded away from zero on both sides: 12.345 gives 12.35 and -12.345 gives -12.35.
  // The digits are not rounded in steps, so 12.344999 stays 12.34. A decimal comma, an empty text
  // or letters give 0.00 with no error.
  const std::pair<std::string, std::string> money[] = {
      {"1000", "1000.00"}, {"12.345", "12.35"}, {"12.344999", "12.34"}, {"-12.345", "-12.35"}, {"5", "5.00"},
      {"-0.5", "-0.50"},   {" 7.1 ", "7.10"},   {"abc", "0.00"},         {"", "0.00"},           {"1,5", "0.00"}};
  for (const auto& [in, want] : money) EXPECT_EQ(ubl::money_text(in), want) << in;

  // Anything that is not a finite number above zero yields no rate. The callers then leave amounts
  // unconverted, so a bad rate never reaches a multiplication.
  EXPECT_FALSE(ubl::positive_rate_decimal(std::nullopt));
  EXPECT_FALSE(ubl::positive_rate_decimal(0.0));
  EXPECT_FALSE(ubl::positive_rate_decimal(-1.0));
  EXPECT_FALSE(ubl::positive_rate_decimal(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(ubl::positive_rate_decimal(std::nan("")));
  EXPECT_EQ(ubl::positive_rate_decimal(4.9752)->to_string(), "4.9752");
  // The double nearest to 0.1 is not exactly 0.1; the conversion has to give the short decimal
  // form and not the digits of the binary value.
  EXPECT_EQ(ubl::positive_rate_decimal(0.1)->to_string(), "0.1");

  const auto vat = *support::Decimal::parse("19.00");
  const auto rate = ubl::positive_rate_decimal(4.9752);
  // 19.00 x 4.9752 = 94.5288, and the two decimals asked for make it 94.53.
  EXPECT_EQ(ubl::fixed_text(ubl::amount_in_ron(vat, "EUR", rate), 2), "94.53");
  // RON in any case is returned unchanged even when a rate is given; so is a foreign amount
  // without a rate, as the last of these lines shows.
  EXPECT_EQ(ubl::fixed_text(ubl::amount_in_ron(vat, "ron", rate), 2), "19.00");
  EXPECT_EQ(ubl::fixed_text(ubl::amount_in_ron(vat, "RON", rate), 2), "19.00");
  EXPECT_EQ(ubl::fixed_text(ubl::amount_in_ron(vat, "EUR", std::nullopt), 2), "19.00");

  // Control characters other than tab, line feed and carriage return are dropped, as are U+FFFE
  // and U+FFFF, which XML 1.0 does not allow. The literal is split before the d, which would
  // otherwise extend the hex escape, and the length 17 counts bytes, so it must be adjusted if the
  // text changes.
  EXPECT_EQ(ubl::strip_forbidden_chars(std::string("a\x01\x0B\x0C\x1F\tb\r\nc\xEF\xBF\xBE\xEF\xBF\xBF" "d", 17)),
            "a\tb\r\ncd");
}
