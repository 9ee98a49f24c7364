// The received-invoice reader and the structure check: what they take from a
// document, the round trip of every document the writer emits, the published
// sample files, and hostile input (entity bombs, external entities, huge,
// non-UTF-8 and truncated documents).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "conformance/ubl_cases.h"
#include "ubl/reader.h"
#include "ubl/structure.h"
#include "ubl/writer.h"
#include "support/test_paths.h"
#include "support/app_fixture.h"

using namespace tavorin;
using tavorin::fixture::slurp;
using ubl::parse_received_invoice_xml;

namespace {

// Handed to the reader as the current date, so a result equal to it means the document had no
// usable issue date.
constexpr const char* kToday = "2026-12-15";

// Fixes the date argument, so no result depends on the day the tests run.
ubl::ReceivedUblSummary read(const std::string& xml) { return parse_received_invoice_xml(xml, kToday); }

// Flattens the lines to category@rate:base/vat, each closed by a semicolon, so one string
// comparison checks their number, order and content.
std::string vat_lines(const ubl::ReceivedUblSummary& s) {
  std::string out;
  for (const auto& l : s.vat_lines) out += l.vat_category + "@" + l.vat_rate + ":" + l.base_amount + "/" + l.vat_amount + ";";
  return out;
}


// Carries two different company codes, RO111 in the tax scheme and J1/1 in the legal entity, so a
// test can tell which one was taken. The undeclared-entity test cuts this text at RO111 and at the
// first closing CompanyID tag, so the tax scheme has to stay first.
const std::string kSupplier =
    "<cac:AccountingSupplierParty><cac:Party><cac:PartyTaxScheme><cbc:CompanyID>RO111</cbc:CompanyID>"
    "</cac:PartyTaxScheme><cac:PartyLegalEntity><cbc:RegistrationName>Furnizor SRL</cbc:RegistrationName>"
    "<cbc:CompanyID>J1/1</cbc:CompanyID></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>";

}  // namespace

TEST(UblReader, EmptyInputGivesTheDefaults) {
  auto s = read("");
  EXPECT_EQ(s.issuer_cui, "NECUNOSCUT");
  EXPECT_EQ(s.issuer_name, "Necunoscut");
  EXPECT_EQ(s.total_amount, "0.00");
  // A missing total counts as valid. The flag turns false when a total is present but cannot be
  // parsed, as with 1.234,56 further down.
  EXPECT_TRUE(s.total_amount_valid);
  EXPECT_EQ(s.issue_date, kToday);
  EXPECT_EQ(s.currency, "RON");
  EXPECT_FALSE(s.exchange_rate);
  EXPECT_FALSE(s.net_amount);
  EXPECT_FALSE(s.vat_amount);
  EXPECT_TRUE(s.vat_lines.empty());
  EXPECT_FALSE(s.read_error);
}

// Writes each conformance case, reads it back and compares the result with the input structure. A
// field that the writer and the reader treat differently shows up here under the case name.
TEST(UblReader, EveryWrittenDocumentReadsBack) {
  for (const auto& c : testcases::conformance_cases()) {
    SCOPED_TRACE(c.name);
    const auto& in = c.input;
    auto s = read(ubl::build_invoice_xml(in));
    // The message is evaluated only when the expectation fails, which is exactly when read_error
    // holds a text to dereference.
    EXPECT_FALSE(s.read_error) << *s.read_error;
    // The supplier: its tax code when it is a VAT payer, else its stored fiscal code.
    const bool tax_scheme = in.supplier.vat_payer && !(c.name == "outside_scope_o");
    // An invoice outside the scope of VAT is written without the supplier's tax scheme, so the
    // reader falls back to the legal entity's code, which is the stored one. That case is
    // recognised by its name, so renaming it in the set means changing the condition above.
    EXPECT_EQ(s.issuer_cui, tax_scheme ? "RO12345674" : in.supplier.cui);
    EXPECT_EQ(s.issuer_name, in.supplier.legal_name);
    EXPECT_EQ(s.invoice_id, in.invoice.full_number);
    EXPECT_EQ(s.series, in.invoice.series);
    // The number is what follows the first hyphen: FCT-0007 gives 0007. Without a hyphen, npos + 1
    // wraps to 0 and the whole text is expected.
    EXPECT_EQ(s.number, std::string(in.invoice.full_number.substr(in.invoice.full_number.find('-') + 1)));
    EXPECT_EQ(s.issue_date, in.invoice.issue_date);
    EXPECT_EQ(s.currency, in.invoice.currency);
    // Compares amounts as numbers rounded to two places, because the document need not repeat the
    // stored text digit for digit. The parse result is dereferenced unchecked, so the amounts in
    // the set must be plain decimals.
    const auto dec = [](const std::string& t) { return support::Decimal::parse(t)->round_dp(2); };
    EXPECT_EQ(dec(s.total_amount), dec(in.invoice.total_amount));
    EXPECT_EQ(dec(*s.net_amount), dec(in.invoice.subtotal_amount));
    EXPECT_EQ(dec(*s.vat_amount), dec(in.invoice.vat_amount));  // the document-currency total
    if (in.invoice.currency == "RON") {
      EXPECT_FALSE(s.vat_amount_ron);
      EXPECT_FALSE(s.exchange_rate);
    } else {
      ASSERT_TRUE(s.vat_amount_ron);
      // The rate is derived from the two totals; a zero-VAT invoice gives none.
      if (dec(in.invoice.vat_amount).is_zero()) {
        EXPECT_FALSE(s.exchange_rate);
      } else {
        ASSERT_TRUE(s.exchange_rate);
        // The rate is recovered from amounts already rounded to two decimals: 19.00 at 4.9752 is
        // written as 94.53, and 94.53 / 19.00 gives 4.97526. The error can reach 0.005 divided by
        // the VAT, so a foreign-currency case with VAT under about 5 could miss this tolerance.
        // Such cases must also use the rate 4.9752.
        EXPECT_NEAR(*s.exchange_rate, 4.9752, 0.001);
      }
    }
    // One VAT line per (rate, category) group with the group's sums.
    std::map<std::pair<std::string, std::string>, std::pair<support::Decimal, support::Decimal>> want;
    for (const auto& l : in.lines) {
      // The key holds the rate rounded to a whole percent, so 21 and 21.0 share a group. Two rates
      // that round to the same whole number would be merged too.
      auto& g = want[{l.vat_category, support::Decimal::parse(l.vat_rate)->round_dp(0).to_string()}];
      // Lines are rounded before they are added: two lines of 10.004 make 20.00 here, while
      // rounding their sum would make 20.01.
      g.first += dec(l.subtotal_amount);
      g.second += dec(l.vat_amount);
    }
    // The count catches a missing or extra group, and the lookups below catch a wrong one. The
    // order of the lines is not compared.
    ASSERT_EQ(s.vat_lines.size(), want.size());
    for (const auto& v : s.vat_lines) {
      auto it = want.find({v.vat_category, v.vat_rate});
      // Has to be an ASSERT, since the iterator is dereferenced right after it.
      ASSERT_NE(it, want.end()) << v.vat_category << v.vat_rate;
      EXPECT_EQ(dec(v.base_amount), it->second.first);
      EXPECT_EQ(dec(v.vat_amount), it->second.second);
    }
  }
}

TEST(UblReader, PublishedSamplesReadWithoutError) {
  const std::filesystem::path dir = std::filesystem::path(TAVORIN_SOURCE_DIR) / "tests/conformance/kit/samples";
  // Without the sample folder the test is skipped, not failed.
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no sample folder at " << dir;
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".xml") continue;
    SCOPED_TRACE(e.path().filename().string());
    ++n;
    auto s = read(slurp(e.path()));
    EXPECT_FALSE(s.read_error) << *s.read_error;
    // The reader reports a missing supplier through placeholder texts instead of an error, so
    // these two inequalities are what show that a code and a name were found.
    EXPECT_NE(s.issuer_cui, "NECUNOSCUT");
    EXPECT_NE(s.issuer_name, "Necunoscut");
    EXPECT_TRUE(s.total_amount_valid);
    EXPECT_TRUE(s.vat_amount);
    EXPECT_FALSE(s.vat_lines.empty());
    EXPECT_TRUE(s.invoice_id);
    EXPECT_EQ(s.issue_date.size(), 10u);
  }
  // Guards against an empty pass: with no XML file in the folder the loop would check nothing and
  // still succeed.
  EXPECT_GE(n, 10);
}

// The documents are hand-made fragments in which the same element name occurs at several depths
// with different values. Each expectation therefore shows which occurrence the reader picks.
TEST(UblReader, WhatIsTakenFromWhere) {
  // A credit note: the credited invoice's date comes after the note's own one.
  auto cn = read("\xEF\xBB\xBF\xEF\xBB\xBF<Invoice><cbc:ID>SF 2025/000123</cbc:ID><cbc:IssueDate>2025-05-02"
                 "</cbc:IssueDate><cbc:DocumentCurrencyCode>eur</cbc:DocumentCurrencyCode><cac:BillingReference>"
                 "<cac:InvoiceDocumentReference><cbc:ID>F-1</cbc:ID><cbc:IssueDate>2025-04-01</cbc:IssueDate>"
                 "</cac:InvoiceDocumentReference></cac:BillingReference>" +
                 kSupplier +
                 "<cac:AccountingCustomerParty><cac:Party><cac:PartyTaxScheme><cbc:CompanyID>RO222</cbc:CompanyID>"
                 "</cac:PartyTaxScheme><cac:PartyLegalEntity><cbc:RegistrationName>Client</cbc:RegistrationName>"
                 "</cac:PartyLegalEntity></cac:Party></cac:AccountingCustomerParty>"
                 "<cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">19.00</cbc:TaxAmount><cac:TaxSubtotal>"
                 "<cbc:TaxableAmount>100</cbc:TaxableAmount><cbc:TaxAmount>19.005</cbc:TaxAmount><cac:TaxCategory>"
                 "<cbc:ID>S</cbc:ID><cbc:Percent>19.00</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID>"
                 "</cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal><cac:TaxSubtotal><cbc:TaxableAmount>5"
                 "</cbc:TaxableAmount><cac:TaxCategory><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>"
                 "</cac:TaxCategory></cac:TaxSubtotal><cac:TaxSubtotal><cbc:TaxAmount>1</cbc:TaxAmount>"
                 "</cac:TaxSubtotal></cac:TaxTotal><cac:TaxTotal><cbc:TaxAmount currencyID=\"RON\">94.53"
                 "</cbc:TaxAmount></cac:TaxTotal><cbc:TaxExclusiveAmount>1</cbc:TaxExclusiveAmount>"
                 "<cac:LegalMonetaryTotal><cbc:TaxExclusiveAmount>105.5</cbc:TaxExclusiveAmount><cbc:PayableAmount>"
                 "124.005</cbc:PayableAmount></cac:LegalMonetaryTotal></Invoice>");
  // Two byte-order marks at the start and prefixes that are never declared are both accepted.
  EXPECT_FALSE(cn.read_error);
  EXPECT_EQ(cn.issue_date, "2025-05-02");
  EXPECT_EQ(cn.invoice_id, "SF 2025/000123");
  // The split falls at the slash before the digits, and the space stays in the series. The
  // round-trip test shows a hyphen splitting in the same way.
  EXPECT_EQ(cn.series, "SF 2025");
  EXPECT_EQ(cn.number, "000123");
  // The tax scheme's code wins over the legal entity's J1/1, and the buyer's RO222 does not
  // replace it.
  EXPECT_EQ(cn.issuer_cui, "RO111");
  EXPECT_EQ(cn.issuer_name, "Furnizor SRL");
  EXPECT_EQ(cn.currency, "EUR");
  // This is the amount directly under the EUR tax total. The 19.005 and 1 inside its subtotals are
  // not mistaken for it, and the RON total goes to its own field.
  EXPECT_EQ(cn.vat_amount, "19.00");
  EXPECT_EQ(cn.vat_amount_ron, "94.53");
  ASSERT_TRUE(cn.exchange_rate);
  EXPECT_NEAR(*cn.exchange_rate, 94.53 / 19.00, 1e-9);
  // Taken from inside LegalMonetaryTotal, not from the stray 1 in front of it, and kept as
  // written, while the payable 124.005 is rounded to 124.01.
  EXPECT_EQ(cn.net_amount, "105.5");
  EXPECT_EQ(cn.total_amount, "124.01");
  // The first subtotal has its rate 19.00 shortened to 19 and its VAT 19.005 rounded to 19.01. The
  // second has no category ID, percent or VAT: the tax scheme's ID stands in as the category and
  // the numbers become zero. The third has neither base nor category and gives no line.
  EXPECT_EQ(vat_lines(cn), "S@19:100/19.01;VAT@0:5/0.00;");

  // Without PartyTaxScheme the supplier is known by its legal entity's code.
  auto non_payer = read("<Invoice><cac:AccountingSupplierParty><cac:Party><cac:PartyLegalEntity><cbc:RegistrationName>"
                        "Mic PFA</cbc:RegistrationName><cbc:CompanyID>12345674</cbc:CompanyID></cac:PartyLegalEntity>"
                        "</cac:Party></cac:AccountingSupplierParty><cbc:PayableAmount>1.234,56</cbc:PayableAmount>"
                        "</Invoice>");
  EXPECT_EQ(non_payer.issuer_cui, "12345674");
  EXPECT_EQ(non_payer.total_amount, "0.00");
  // Tells an unreadable total from a missing one, since both are reported as 0.00.
  EXPECT_FALSE(non_payer.total_amount_valid);
  EXPECT_EQ(non_payer.issue_date, kToday);

  // A tax exchange rate wins over the derived one; without currencyIDs the
  // first total is the document's and the second the RON one.
  auto rated = read("<Invoice><cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode><cac:TaxExchangeRate>"
                    "<cbc:CalculationRate>4.9752</cbc:CalculationRate></cac:TaxExchangeRate><cac:TaxTotal>"
                    "<cbc:TaxAmount>10</cbc:TaxAmount></cac:TaxTotal><cac:TaxTotal><cbc:TaxAmount>50</cbc:TaxAmount>"
                    "</cac:TaxTotal></Invoice>");
  // The two totals alone would give 50 / 10 = 5, so 4.9752 can only come from the CalculationRate
  // element.
  EXPECT_EQ(rated.exchange_rate, 4.9752);
  EXPECT_EQ(rated.vat_amount, "10");
  EXPECT_EQ(rated.vat_amount_ron, "50");
  // A RON invoice derives no rate.
  auto ron = read("<Invoice><cac:TaxTotal><cbc:TaxAmount>10</cbc:TaxAmount></cac:TaxTotal><cac:TaxTotal>"
                  "<cbc:TaxAmount>50</cbc:TaxAmount></cac:TaxTotal></Invoice>");
  // With no currency element the document counts as RON, so the second total is ignored instead of
  // giving a rate of 5.
  EXPECT_FALSE(ron.exchange_rate);
  EXPECT_EQ(ron.vat_amount, "10");
  EXPECT_FALSE(ron.vat_amount_ron);

  // An ID of digits only has no series; a prefixless name is still the same element.
  auto plain = read("<x:Invoice><x:ID>123</x:ID><IssueDate> 2025-01-02 </IssueDate></x:Invoice>");
  EXPECT_EQ(plain.number, "123");
  EXPECT_FALSE(plain.series);
  // Spaces around the date are trimmed.
  EXPECT_EQ(plain.issue_date, "2025-01-02");
}

TEST(UblReader, HostileInputIsRefusedOrCutShort) {
  struct Row {
    std::string name, xml, error_part;
  };
  // Fully expanded, lol3 would be 10 x 10 copies of a three-letter text, only 300 characters. The
  // refusal therefore has to come from the DOCTYPE itself, not from a size limit.
  const std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;"
      "&lol;&lol;&lol;&lol;\"><!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
      "<Invoice><cbc:ID>&lol3;</cbc:ID></Invoice>";
  // The entity sits in the supplier's name, so an expansion would become visible in issuer_name.
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE foo [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><Invoice>"
      "<cac:AccountingSupplierParty><cac:Party><cac:PartyLegalEntity><cbc:RegistrationName>&xxe;"
      "</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty></Invoice>";
  // No row may contain a readable supplier name, because the loop expects the placeholder name for
  // all of them.
  const Row rows[] = {
      {"billion laughs", bomb, "DOCTYPE"},
      {"external entity", external, "DOCTYPE"},
      {"mismatched end tag", "<Invoice><cbc:ID>1</cbc:IssueDate></Invoice>", "does not match"},
      {"truncated", "<Invoice><cbc:IssueDate>2025-01-01</cbc:IssueDate><cac:TaxTotal><cbc:Tax", "end of document"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto s = read(r.xml);
    ASSERT_TRUE(s.read_error);
    EXPECT_NE(s.read_error->find(r.error_part), std::string::npos) << *s.read_error;
    EXPECT_EQ(s.issuer_name, "Necunoscut");  // no entity was expanded
    auto check = ubl::check_invoice_xml_structure(r.xml);
    ASSERT_FALSE(check.errors.empty());
    // The structure check puts the parse error first; findings about missing elements may follow
    // it.
    EXPECT_EQ(check.errors[0].rfind("XML parse error: ", 0), 0u) << check.errors[0];
  }
  // What was read before the cut is kept.
  auto cut = read("<Invoice><cbc:IssueDate>2025-01-01</cbc:IssueDate><cac:TaxTotal><cac:TaxSubtotal>"
                  "<cbc:TaxableAmount>5</cbc:TaxableAmount><cbc:Tax");
  // The date element was closed before the cut, so its value survives the error.
  EXPECT_EQ(cut.issue_date, "2025-01-01");
  EXPECT_TRUE(cut.vat_lines.empty());  // the subtotal never closed

  // An undeclared entity is not expanded: that text is left unread.
  auto undeclared = read("<Invoice>" + kSupplier.substr(0, kSupplier.find("RO111")) + "&foo;RO111</cbc:CompanyID>" +
                         kSupplier.substr(kSupplier.find("</cbc:CompanyID>") + 16) + "</Invoice>");
  EXPECT_FALSE(undeclared.read_error);
  // The whole text containing the entity is dropped, not just the entity: RO111 is lost as well,
  // and the legal entity's code takes its place.
  EXPECT_EQ(undeclared.issuer_cui, "J1/1");

  // Deep nesting stops at a fixed depth instead of growing without bound.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  auto d = read(deep);
  ASSERT_TRUE(d.read_error);
  // None of the tags is closed, so reading on to the end would report a truncated document. This
  // message shows that the depth limit stopped the reader first.
  EXPECT_NE(d.read_error->find("nested too deeply"), std::string::npos);

  // Bytes that are not UTF-8 are replaced when reading a received invoice and
  // refused by the structure check.
  const std::string latin1 = "<Invoice><cac:AccountingSupplierParty><cac:Party><cac:PartyLegalEntity>"
                             "<cbc:RegistrationName>Caf\xE9 SRL</cbc:RegistrationName></cac:PartyLegalEntity>"
                             "</cac:Party></cac:AccountingSupplierParty></Invoice>";
  // The single byte E9 becomes U+FFFD, written as EF BF BD, and the rest of the name is kept.
  EXPECT_EQ(read(latin1).issuer_name, "Caf\xEF\xBF\xBD SRL");
  auto bad = ubl::check_invoice_xml_structure(latin1);
  ASSERT_FALSE(bad.valid);
  // The index is a zero-based byte offset: the five start tags take 93 bytes and Caf three more,
  // so the bad byte is at 96.
  EXPECT_EQ(bad.errors[0], "XML parse error: invalid utf-8 sequence of 1 bytes from index 96");
}

TEST(UblReader, OversizedDocumentIsRefusedUnread) {
  // 200 MiB built in memory in a temporary file, never committed.
  const auto dir = std::filesystem::temp_directory_path() / ("tavorin-ubl-big-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "big.xml";
  {
    std::ofstream f(path, std::ios::binary);
    f << "<Invoice><cbc:Note>";
    // One chunk is 1 MiB, so 200 of them put the note at 209,715,200 bytes.
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 200; ++i) f.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    f << "</cbc:Note></Invoice>";
  }
  const std::string big = slurp(path);
  // Removed before the first ASSERT, which would leave the function early and keep the folder on
  // disk.
  std::filesystem::remove_all(dir);
  auto s = read(big);
  ASSERT_TRUE(s.read_error);
  EXPECT_NE(s.read_error->find("too large"), std::string::npos);
  EXPECT_EQ(s.issuer_cui, "NECUNOSCUT");
  auto check = ubl::check_invoice_xml_structure(big);
  ASSERT_FALSE(check.valid);
  EXPECT_EQ(check.errors[0].rfind("XML parse error: document too large", 0), 0u);
}

TEST(UblStructure, Findings) {
  const std::string ok_xml = ubl::build_invoice_xml(testcases::conformance_cases()[0].input);
  auto ok = ubl::check_invoice_xml_structure(ok_xml);
  EXPECT_TRUE(ok.valid);
  // Pins the exact JSON text, including the key order and the empty arrays.
  EXPECT_EQ(compact(ok.to_json()), R"({"valid":true,"errors":[],"warnings":[]})");

  const std::string kNoCustom = "Lipseşte elementul CustomizationID";
  const std::string kNoId = "Lipseşte elementul ID (numărul facturii)";
  const std::string kNoIssue = "Lipseşte elementul IssueDate";
  const std::string kNoDue = "Lipseşte elementul DueDate";
  const std::string kNoLine = "Factura nu conţine nicio linie (InvoiceLine)";
  const std::string kWrong =
      "CustomizationID nu corespunde CIUS-RO. Valoarea aşteptată: "
      "urn:cen.eu:en16931:2017#compliant#urn:efactura.mfinante.ro:CIUS-RO:1.0.1";
  const std::string custom =
      "<cbc:CustomizationID> urn:cen.eu:en16931:2017#compliant#urn:efactura.mfinante.ro:CIUS-RO:1.0.1 "
      "</cbc:CustomizationID>";
  struct Row {
    std::string name, xml;
    std::vector<std::string> errors;
  };
  // The findings keep a fixed order. Only presence is tested, so x passes as a date, but blank
  // text counts as missing. An InvoiceLine with a start and an end tag counts even when empty; a
  // self-closing one does not, nor does a CreditNoteLine.
  const std::vector<Row> rows = {
      {"empty", "", {kNoCustom, kNoId, kNoIssue, kNoDue, kNoLine}},
      {"spaces around the identifier",
       "<Invoice>" + custom + "<ID>1</ID><IssueDate>x</IssueDate><DueDate>y</DueDate><InvoiceLine></InvoiceLine></Invoice>",
       {}},
      {"one character off",
       "<Invoice><CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:efactura.mfinante.ro:CIUS-RO:1.0.0"
       "</CustomizationID><ID>1</ID><IssueDate>x</IssueDate><DueDate>y</DueDate><InvoiceLine></InvoiceLine></Invoice>",
       {kWrong}},
      {"self-closing or blank due date, self-closing lines",
       "<Invoice>" + custom + "<ID> </ID><IssueDate>x</IssueDate><DueDate/><InvoiceLine/></Invoice>",
       {kNoId, kNoDue, kNoLine}},
      {"blank due date", "<Invoice>" + custom + "<ID>1</ID><IssueDate>x</IssueDate><DueDate>  </DueDate>"
       "<InvoiceLine></InvoiceLine></Invoice>", {kNoDue}},
      {"credit note", "<CreditNote>" + custom + "<ID>1</ID><IssueDate>x</IssueDate><DueDate>y</DueDate>"
       "<CreditNoteLine></CreditNoteLine></CreditNote>", {kNoLine}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = ubl::check_invoice_xml_structure(r.xml);
    EXPECT_EQ(c.errors, r.errors);
    EXPECT_EQ(c.valid, r.errors.empty());
    EXPECT_TRUE(c.warnings.empty());
  }
  // Cut in the middle of a start tag: the reader's error first, then what was not seen.
  auto cut = ubl::check_invoice_xml_structure(ok_xml.substr(0, ok_xml.find("<cbc:DueDate>") + 5));
  // The cut leaves the document ending in the opening bracket and prefix of DueDate. The
  // identifier, ID and IssueDate were already seen, so the parse error is followed by just two
  // findings.
  ASSERT_EQ(cut.errors.size(), 3u);
  EXPECT_EQ(cut.errors[0].rfind("XML parse error: unexpected end of document inside a start tag", 0), 0u)
      << cut.errors[0];
  EXPECT_EQ(cut.errors[1], kNoDue);
  EXPECT_EQ(cut.errors[2], kNoLine);
}
