// The import readers as pure functions of bytes: the value readers, the text
// decoder, SAGA XML, SAGA DBF (files written byte by byte here), WinMentor
// packages and the SmartBill product list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error/app_error.h"
#include "import/helpers.h"
#include "import/saga_dbf.h"
#include "import/smartbill_rest.h"
#include "import/winmentor.h"
#include "import/xml_common.h"
#include "support/text_decoding.h"
#include "support/dbf_bytes.h"

using namespace tavorin;
using namespace tavorin::imports;

namespace {

// Compares the whole text, so a change in the wording of a warning fails the tests that look for
// it.
bool has_warning(const std::vector<std::string>& w, const std::string& text) {
  for (const auto& x : w)
    if (x == text) return true;
  return false;
}

// ---- DBF files written byte by byte ------------------------------------------

using Col = fixture::DbfColumn;
using fixture::make_dbf;

// Column name, type letter and width in bytes. Cells passed to make_dbf must fit these widths.
const std::vector<Col> kPartnerCols = {{"COD_FISCAL", 'C', 14}, {"DENUMIRE", 'C', 30}, {"REG_COM", 'C', 12}};

}  // namespace

TEST(ImportValues, SourceDecimalsReadEitherSeparator) {
  struct Case {
    const char* text;
    // When both separators occur, the last one is the decimal point, so 1.234,56 and 1,234.56 give
    // the same number. A separator repeated without the other, as in 1,234,567, is refused, and so
    // is a blank between digits.
    const char* expected;  // nullptr: not read, with the warning
  } cases[] = {{"1.234,56", "1234.56"}, {"1,234.56", "1234.56"}, {"1234,56", "1234.56"}, {"1,234,567", nullptr},
               {"  -12,5 ", "-12.5"},  {"+3", "3"},            {"1 234,50", nullptr},  {"abc", nullptr},
               {"+-1", nullptr}};
  for (const auto& c : cases) {
    // A fresh list per case, so that a warning left by one text cannot hide or fake the result of
    // the next.
    std::vector<std::string> w;
    const auto d = parse_source_decimal(c.text, "Pret", w);
    if (c.expected) {
      ASSERT_TRUE(d.has_value()) << c.text;
      EXPECT_EQ(d->to_string(), c.expected) << c.text;
      EXPECT_TRUE(w.empty()) << c.text;
    } else {
      EXPECT_FALSE(d.has_value()) << c.text;
      EXPECT_EQ(w, std::vector<std::string>{"xml_common: nu pot parsa '" + std::string(c.text) +
                                            "' ca număr pentru câmpul 'Pret'"});
    }
  }
  std::vector<std::string> w;
  // An empty field and an unreadable one both return no value; the warning is the only thing that
  // tells them apart.
  EXPECT_FALSE(parse_source_decimal("", "Pret", w).has_value());
  EXPECT_TRUE(w.empty()) << "an empty text is absent without a warning";
}

TEST(ImportValues, DatesFiscalCodesAndNumbers) {
  struct DateCase {
    const char* text;
    const char* expected;
    // The result is a plain text in either case, so this flag is what separates a normalised date
    // from one passed through unread.
    bool warned;
  } dates[] = {{"05.03.2024", "2024-03-05", false}, {"05-03-2024", "2024-03-05", false},
               {"5.3.2024", "2024-03-05", false},   {"2024-03-05", "2024-03-05", false},
               // A day the calendar lacks, or a form no source writes, stays as
               // written with a warning: the commit refuses it.
               {"2024-02-30", "2024-02-30", true},  {"31.02.2024", "31.02.2024", true},
               {"05/03/2024", "05/03/2024", true},  {"2024.03.05", "2024.03.05", true},
               {" 01.13.2024 ", "01.13.2024", true}, {"00.03.2024", "00.03.2024", true}};
  for (const auto& c : dates) {
    std::vector<std::string> w;
    // A refused text still loses its outer blanks: " 01.13.2024 " comes back as 01.13.2024.
    EXPECT_EQ(normalize_source_date(c.text, "FacturaData", w), c.expected) << c.text;
    EXPECT_EQ(w.size(), c.warned ? 1u : 0u) << c.text;
  }
  struct CuiCase {
    const char* text;
    // The RO prefix goes in either case, then the blanks and leading zeros. One zero is kept when
    // there is nothing else, so "0000" gives "0", while other characters stay, as in "-123".
    const char* expected;
  } cuis[] = {{" ro 0012345 ", "12345"}, {"RO", ""}, {"0000", "0"}, {"RO-123", "-123"}, {"", ""}, {"ro0045", "45"}};
  for (const auto& c : cuis) EXPECT_EQ(canonical_cui(c.text), c.expected) << c.text;
  EXPECT_EQ(invoice_number_digits("FCT-42"), 42);
  // The digits are joined across the separators, so 2024 and 0015 read as 20240015.
  EXPECT_EQ(invoice_number_digits("FV-2024/0015"), 20240015);
  EXPECT_FALSE(invoice_number_digits("ABC").has_value());
  // These twenty digits exceed the signed 64-bit maximum; the result is no number, not a wrapped
  // one.
  EXPECT_FALSE(invoice_number_digits("12345678901234567890").has_value());
  EXPECT_TRUE(parse_source_flag(" da "));
  EXPECT_FALSE(parse_source_flag("NU"));
  // A lone T does not count as yes, although other software often writes flags that way.
  EXPECT_FALSE(parse_source_flag("T"));
}

TEST(ImportValues, DownloadIdDependsOnCompanyAndData) {
  const std::string a = import_download_id("c1", "{\"x\":\"1\"}");
  // The prefix "import-" is seven characters long and is followed by 32 more.
  EXPECT_EQ(a.size(), 7u + 32u);
  EXPECT_EQ(a.rfind("import-", 0), 0u);
  // The same company and data must give the same id again, otherwise a repeated import could not
  // be recognised as one already staged.
  EXPECT_EQ(a, import_download_id("c1", "{\"x\":\"1\"}"));
  EXPECT_NE(a, import_download_id("c2", "{\"x\":\"1\"}"));
}

TEST(TextDecoding, LegacyPagesAndLabels) {
  // This page yields the letter with a cedilla, whereas ISO 8859-16 below yields the one with a
  // comma. The two are distinct characters and are not unified.
  EXPECT_EQ(text::decode_text("\xBA\xE3", text::Encoding::Windows1250), "şă");
  EXPECT_EQ(text::decode_text("\xAD\xC7", text::Encoding::Cp852), "şă");
  EXPECT_EQ(text::decode_text("\xAA\xBA", text::Encoding::Iso8859_16), "Șș");
  EXPECT_EQ(text::decode_text("\xBA", text::Encoding::Iso8859_2), "ş");
  // Byte 0x81 has no character in windows-1252 and passes through as the control character U+0081,
  // encoded as C2 81.
  EXPECT_EQ(text::decode_text("\x80\x81", text::Encoding::Windows1252), "€\xC2\x81");
  EXPECT_EQ(text::decode_text("\x82", text::Encoding::Cp437), "é");
  // The length is given explicitly because the text contains a zero byte, at which a plain C
  // string would end. The low byte comes first, so 5F 01 is U+015F.
  EXPECT_EQ(text::decode_text(std::string("A\0\x5F\x01", 4), text::Encoding::Utf16Le), "Aş");
  // E2 82 starts a three-byte sequence that never completes. Both bytes become a single
  // replacement character, the z after them survives, and the flag records the loss.
  const auto bad = text::decode("a\xE2\x82z", text::Encoding::Utf8);
  EXPECT_TRUE(bad.replaced);
  EXPECT_EQ(bad.text, "a\xEF\xBF\xBDz");
  EXPECT_EQ(text::encoding_for_label(" Windows-1250 ").encoding, text::Encoding::Windows1250);
  EXPECT_EQ(text::encoding_for_label("latin1").encoding, text::Encoding::Windows1252);
  // A label that is known but cannot be decoded comes back in unsupported, while an unknown label
  // leaves both fields empty. Callers can therefore tell the two apart.
  EXPECT_EQ(text::encoding_for_label("windows-1251").unsupported, "windows-1251");
  EXPECT_FALSE(text::encoding_for_label("no-such").encoding.has_value());
  EXPECT_TRUE(text::encoding_for_label("no-such").unsupported.empty());
}

TEST(SagaXml, DeclarationIsReadEvenWhenTheHeadIsNotUtf8) {
  // Shared by the first three decodes, so the emptiness check after them covers them together.
  std::vector<std::string> w;
  // ş in windows-1250 inside the first 256 bytes.
  const std::string doc = "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\xBA</a>";
  // Only the bytes are converted. The declaration keeps its old encoding name even though the
  // result is UTF-8.
  EXPECT_EQ(decode_xml_text(doc, w), "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>ş</a>");
  // A byte order mark wins over the declaration.
  EXPECT_EQ(decode_xml_text("\xEF\xBB\xBF<?xml encoding=\"windows-1250\"?><a>ş</a>", w),
            "<?xml encoding=\"windows-1250\"?><a>ş</a>");
  // Blanks around the equals sign hide the declaration: UTF-8.
  EXPECT_EQ(decode_xml_text("<?xml encoding = \"windows-1250\"?><a>\xC8\x99</a>", w),
            "<?xml encoding = \"windows-1250\"?><a>ș</a>");
  EXPECT_TRUE(w.empty());
  decode_xml_text("<?xml encoding=\"koi8-r\"?><a/>", w);
  EXPECT_EQ(w.size(), 1u) << "an encoding this program does not decode is read as UTF-8 with a warning";
}

TEST(SagaXml, InvoiceLinesTotalsKeysAndPartner) {
  // The first line has no Valoare and the second has one that differs from quantity times price,
  // so both ways of finding a subtotal are exercised.
  const std::string doc =
      "<Facturi><Factura><Antet><FurnizorCIF>RO 0012345</FurnizorCIF><FurnizorNume>Noi SRL</FurnizorNume>"
      "<ClientNume>Client &amp; Co</ClientNume><ClientCIF>RO1234565</ClientCIF><FacturaNumar>0042</FacturaNumar>"
      "<FacturaSerie>FCT</FacturaSerie><FacturaData>05.03.2024</FacturaData><FacturaTaxareInversa>Da"
      "</FacturaTaxareInversa></Antet>"
      "<Detalii><Continut><Linie><Descriere>Marfa</Descriere><Cantitate>2</Cantitate><Pret>10,50</Pret>"
      "<ProcTVA>19</ProcTVA></Linie><Linie><Descriere>B</Descriere><Cantitate>2</Cantitate><Pret>10,50</Pret>"
      "<Valoare>21.02</Valoare><ProcTVA>19</ProcTVA></Linie></Continut></Detalii></Factura></Facturi>";
  // The second argument is the company's own fiscal code. It matches the supplier's "RO 0012345"
  // once both are in canonical form, which makes the invoice an issued one and the client its
  // partner.
  const StagedImport r = read_saga_xml(doc, "12345");
  ASSERT_EQ(r.invoices.size(), 1u);
  const StagedInvoice& inv = r.invoices[0];
  EXPECT_EQ(inv.direction, "ISSUED");
  // Series and number are joined without a separator, and the leading zeros of the number are
  // kept.
  EXPECT_EQ(inv.full_number, "FCT0042");
  EXPECT_EQ(inv.dedup_key, "FCT0042|2024-03-05");
  // The document names no currency, so lei are assumed.
  EXPECT_EQ(inv.currency, "RON");
  EXPECT_EQ(inv.reverse_charge, true);
  EXPECT_EQ(inv.partner_name, "Client & Co");
  ASSERT_EQ(inv.lines.size(), 2u);
  // 2 times 10,50 is 21.00; 19 percent of that is 3.99, and the total is 24.99.
  EXPECT_EQ(inv.lines[0].subtotal_amount, "21.00");
  EXPECT_EQ(inv.lines[0].vat_amount, "3.99");
  EXPECT_EQ(inv.lines[0].total_amount, "24.99");
  // A Valoare given in the source wins over the product of quantity and price; the 0.02 between
  // them is only reported.
  EXPECT_EQ(inv.lines[1].subtotal_amount, "21.02");
  EXPECT_TRUE(has_warning(r.warnings, "Linie 2: Valoare sursă (21.02) diferă de Cantitate*Pret (21.00) cu 0.02"));
  ASSERT_EQ(r.contacts.size(), 1u);
  EXPECT_EQ(r.contacts[0].cui_canonical, "1234565");
  EXPECT_EQ(r.contacts[0].legal_name, "Client & Co");

  // With an own code that does not match the supplier, the same document counts as received and
  // the partner becomes the supplier.
  const StagedImport other = read_saga_xml(doc, "999");
  EXPECT_EQ(other.invoices[0].direction, "RECEIVED");
  EXPECT_EQ(other.invoices[0].partner_name, "Noi SRL");
}

TEST(SagaXml, KindsAndFailures) {
  try {
    read_saga_xml("<Facturi><Factura></Facturi>", "1");
    FAIL() << "malformed XML must fail";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Other);
    // Only the prefix is compared, since the rest of the message describes the particular parse
    // error.
    EXPECT_EQ(e.text().rfind("XML parse error: ", 0), 0u) << e.text();
  }
  // Well-formed XML without known elements is no failure: it gives an empty result and a warning.
  const StagedImport none = read_saga_xml("<x><y>1</y></x>", "1");
  EXPECT_TRUE(none.contacts.empty() && none.invoices.empty());
  EXPECT_EQ(none.warnings, std::vector<std::string>{"SAGA XML: conținut nerecunoscut — fișierul nu conține elemente "
                                                    "cunoscute SAGA. Fișier ignorat."});
  const StagedImport partners = read_saga_xml(
      "<Parteneri><Partener><Denumire>A</Denumire><Cod_fiscal>RO1234565</Cod_fiscal></Partener>"
      "<Partener><Denumire>B</Denumire><Cod_fiscal>1234565</Cod_fiscal></Partener>"
      "<Partener><Denumire>C</Denumire></Partener></Parteneri>",
      "1");
  // RO1234565 and 1234565 are the same canonical code, so B is dropped. C has no code to compare
  // and is kept.
  ASSERT_EQ(partners.contacts.size(), 2u) << "the same fiscal code in one file is staged once";
  // Absent elements appear as empty strings and the members are in alphabetical order, so the text
  // does not depend on what the source left out.
  EXPECT_EQ(partners.contacts[0].raw_json,
            R"({"adresa":"","cod":"","cod_fiscal":"RO1234565","denumire":"A","email":"","guid_cod":"","judet":"","localitate":"","reg_com":"","tara":"","tel":""})");
  const StagedImport articles = read_saga_xml(
      "<Articole><Articol><Cod>P1</Cod><Denumire>X</Denumire><ProcTVA>19</ProcTVA><Serviciu>D</Serviciu></Articol>"
      "<Articol><Cod>P1</Cod><Denumire>Y</Denumire></Articol></Articole>",
      "1");
  // Articles are matched by code, and the first one wins: the values checked next come from X, not
  // from Y.
  ASSERT_EQ(articles.products.size(), 1u);
  EXPECT_EQ(articles.products[0].is_service, true);
  EXPECT_EQ(articles.products[0].vat_rate, "19");
}

TEST(SagaDbf, EncodingIsGuessedFromRomanianLetters) {
  struct Case {
    const char* what;
    std::string name_bytes;
    // Code page byte written into the file header. The guess from the letters goes first; the
    // header decides when they are not telling, as with the lone é.
    unsigned char code_page;
    const char* expected;
  } cases[] = {
      {"CP852", "Fabric\xAD \xC7", 0x00, "Fabricş ă"},
      {"windows-1250", "Fabric\xBA \xE3", 0x64, "Fabricş ă"},
      {"UTF-8", "Fabric\xC8\x99 \xC8\x9B \xC4\x83", 0x00, "Fabricș ț ă"},
      {"UTF-8 î alone ties windows-1250 and wins", "P\xC3\xAE", 0x64, "Pî"},
      {"é only: the header's page", "Caf\x82", 0x01, "Café"},
  };
  for (const auto& c : cases) {
    const std::string file = make_dbf(kPartnerCols, {{"RO1234565", c.name_bytes, "J1"}}, c.code_page);
    const StagedImport r = read_saga_dbf(file, std::nullopt);
    ASSERT_EQ(r.contacts.size(), 1u) << c.what;
    EXPECT_EQ(r.contacts[0].legal_name, c.expected) << c.what;
  }
  // The first 16 records are plain ASCII; a later Ă in windows-1250 forces the rescan.
  std::vector<std::vector<std::string>> rows;
  // Twenty plain rows push the first accented letter past the records looked at first.
  for (int i = 0; i < 20; ++i) rows.push_back({"1", "Firma " + std::to_string(i), ""});
  rows.push_back({"1", "\xC3rad", ""});
  const StagedImport late = read_saga_dbf(make_dbf(kPartnerCols, rows, 0x64), std::nullopt);
  // All 21 records carry the fiscal code 1 and are kept, so this reader does not merge repeated
  // codes as the XML one does.
  ASSERT_EQ(late.contacts.size(), 21u);
  EXPECT_EQ(late.contacts.back().legal_name, "Ărad");
}

TEST(SagaDbf, RecordsColumnsAndDamage) {
  // A leading "*" cell marks the record as deleted, which is why that row has one cell more than
  // there are columns.
  const std::string file = make_dbf(kPartnerCols, {{"RO 00123", "Alfa", "J40/1"}, {"*", "1", "Sters", ""},
                                                   {"", "Beta", ""}});
  const StagedImport r = read_saga_dbf(file, std::nullopt);
  ASSERT_EQ(r.contacts.size(), 2u) << "the deleted record is left out";
  EXPECT_EQ(r.contacts[0].cui_canonical, "123");
  EXPECT_EQ(r.contacts[0].source_code, "J40/1");
  EXPECT_EQ(r.contacts[0].contact_type, "COMPANY");
  EXPECT_EQ(r.contacts[0].source, "SAGA_DBF_PARTNER");
  EXPECT_EQ(r.contacts[0].raw_json, R"({"COD_FISCAL":"RO 00123","DENUMIRE":"Alfa","REG_COM":"J40/1"})");
  // A blank cell counts as absent rather than as an empty code.
  EXPECT_FALSE(r.contacts[1].cui_raw.has_value());

  // A truncated last record.
  std::string cut = make_dbf(kPartnerCols, {{"1", "A", ""}, {"2", "B", ""}}, 0x00, false);
  // Five bytes less end the file inside the second record. The first is still staged, and the
  // damage is only a warning.
  cut.resize(cut.size() - 5);
  const StagedImport t = read_saga_dbf(cut, std::nullopt);
  EXPECT_EQ(t.contacts.size(), 1u);
  EXPECT_TRUE(has_warning(t.warnings, "SAGA DBF: rând necitibil: înregistrarea 2 este trunchiată"));

  // Header numbers beyond the file refuse it.
  std::string bad = file;
  // Bytes 8 and 9 hold the header length, low byte first, so the file now claims a header of 32767
  // bytes.
  bad[8] = '\xFF';
  bad[9] = '\x7F';
  try {
    read_saga_dbf(bad, std::nullopt);
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.text().rfind("SAGA DBF: nu se poate deschide fișierul: ", 0), 0u) << e.text();
  }
  std::string cp = file;
  // Byte 29 of the header names the code page.
  cp[29] = '\x7A';
  EXPECT_THROW(read_saga_dbf(cp, std::nullopt), AppError) << "an unknown code page is refused";

  // Articles: numeric values, both kinds of columns, the kind with more columns wins.
  const std::vector<Col> art = {{"COD", 'C', 6}, {"DENUMIRE", 'C', 10}, {"UM", 'C', 4}, {"PRET", 'N', 8},
                                {"STOC", 'N', 8}};
  const StagedImport a = read_saga_dbf(make_dbf(art, {{"P1", "Surub", "buc", "   12.50", "    12.5"}}), std::nullopt);
  ASSERT_EQ(a.products.size(), 1u);
  // The numeric cell loses its padding and trailing zero, "   12.50" becoming 12.5. In the raw
  // JSON below it is a number without quotes.
  EXPECT_EQ(a.products[0].unit_price, "12.5");
  EXPECT_EQ(a.products[0].stock_qty, "12.5");
  EXPECT_EQ(a.products[0].code, "P1");
  EXPECT_TRUE(has_warning(a.warnings, "SAGA DBF: fișier citit ca articole."));
  EXPECT_EQ(a.products[0].raw_json, R"({"COD":"P1","DENUMIRE":"Surub","PRET":12.5,"STOC":12.5,"UM":"buc"})");

  // The user's map: a column mapped to "(skip)" is still recognised by name.
  ColumnMap map = {{"DENUMIRE", "(skip)"}, {"REG_COM", "code"}};
  // Besides the skipped column that is still found by name, the map sends REG_COM to the code
  // field.
  const StagedImport m = read_saga_dbf(file, map);
  EXPECT_EQ(m.contacts[0].legal_name, "Alfa");
  EXPECT_EQ(m.contacts[0].source_code, "J40/1");

  // Lists the columns without staging anything; the sample shown is the value from the first
  // record.
  const auto cols = detect_dbf_columns(file);
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[1].name, "DENUMIRE");
  EXPECT_EQ(cols[1].sample, "Alfa");
}

TEST(WinMentor, PackageSectionsAndWarnings) {
  // The items section is written as 7 for invoice 007, its entries are out of order, and invoice 8
  // has no items. Together these exercise matching, sorting and the missing-section warning.
  const std::string pkg =
      "[InfoPachet]\r\nTipdocument=Factura iesire\r\n"
      "[ParteneriNoi_123]\nCodFiscal=RO 0012345; ignorat\nDenumire=  Firma SRL  \nPersoanaFizica=Da\nX=1\n"
      "[ArticoleNoi_P1]\nDenumire=Surub\nServiciu=NU\n"
      "[Factura_007]\nNrDoc=15\nSerieCarnet=FV\nData=05.03.2024\nCodClient=ro0045\nZeta=2\nAlfa=1\n"
      "[Items_7]\nItem_2=B;kg;1,5;10,00;Depozit 1\nItem_1=A\nItem_1_TVA=19\nNr=2\n"
      "[Factura_8]\nNrDoc=16\n"
      "[GestiuniNoi_1]\n";
  const StagedImport r = read_winmentor_txt(pkg);
  ASSERT_EQ(r.contacts.size(), 1u);
  EXPECT_EQ(r.contacts[0].source_code, "123");
  // The value ends at the semicolon, so the remark after it is lost even from the raw code.
  EXPECT_EQ(r.contacts[0].cui_raw, "RO 0012345");
  EXPECT_EQ(r.contacts[0].cui_canonical, "12345");
  EXPECT_EQ(r.contacts[0].legal_name, "Firma SRL");
  EXPECT_EQ(r.contacts[0].is_individual, true);
  ASSERT_EQ(r.products.size(), 1u);
  EXPECT_EQ(r.products[0].is_service, false);
  ASSERT_EQ(r.invoices.size(), 2u);
  // Leading zeros are ignored when pairing the sections, so Items_7 supplies the lines of
  // Factura_007.
  const StagedInvoice& f = r.invoices[0];
  EXPECT_EQ(f.direction, "ISSUED");
  EXPECT_EQ(f.full_number, "FV-15");
  EXPECT_EQ(f.issue_date, "2024-03-05");
  EXPECT_EQ(f.partner_cui_canonical, "45");
  // The direction is part of this key, unlike in the key of the XML invoices.
  EXPECT_EQ(f.dedup_key, "ISSUED|FV-15|2024-03-05");
  EXPECT_EQ(f.raw_json, R"({"Alfa":"1","CodClient":"ro0045","Data":"05.03.2024","NrDoc":"15","SerieCarnet":"FV","Zeta":"2"})")
      << "members in ascending order, so restaging finds the same import id";
  ASSERT_EQ(f.lines.size(), 2u);
  // Lines follow the item number, not their place in the text, where Item_2 comes first.
  EXPECT_EQ(f.lines[0].name, "A");
  EXPECT_FALSE(f.lines[0].unit.has_value());
  // The quantity is staged as written, with its decimal comma; it is not converted here.
  EXPECT_EQ(f.lines[1].quantity, "1,5");
  EXPECT_EQ(f.lines[1].warehouse, "Depozit 1");
  const std::vector<std::string> expected = {
      "WinMentor: cheie necunoscută în [ParteneriNoi_123]: 'X' — ignorată (câmpuri extensibile WinMentor).",
      "WinMentor: secțiune gestiune 'GestiuniNoi_1' ignorată (W1 parse-only; commit engine W4 va crea gestiunile).",
      "WinMentor: sub-cheie 'Item_1_TVA' în [Items_7] ignorată în W1 (va fi procesată în W4).",
      "WinMentor: [Items_8] lipsește pentru [Factura_8].",
  };
  // The whole list is compared, so the order matters too. The GestiuniNoi section is last in the
  // text, yet its warning precedes those about the items.
  EXPECT_EQ(r.warnings, expected);
  EXPECT_TRUE(read_winmentor_txt("").warnings.empty());
  // Without the InfoPachet section the direction cannot be read and is taken as ISSUED. That
  // warning must come first, and it names the invoice without its leading zeros.
  const auto noinfo = read_winmentor_txt("[Factura_007]\nNrDoc=1\n[Items_7]\n");
  EXPECT_EQ(noinfo.warnings.front(), "WinMentor: [InfoPachet] absent — direcția pentru [Factura_7] dedusă ca ISSUED.");
}

TEST(SmartbillRest, ProductListShapes) {
  const auto flat = parse_smartbill_products(
      R"([{"productName":"A","productCode":"P1","measuringUnit":"buc","quantity":12.5,"isService":false},3,{"productName":"","productCode":"P2","quantity":7,"isService":"true"}])");
  // The bare 3 is skipped, whereas the product with an empty name is kept and only reported. The
  // warnings count positions in the source array from zero.
  ASSERT_EQ(flat.products.size(), 2u);
  EXPECT_EQ(flat.products[0].stock_qty, "12.5");
  EXPECT_EQ(flat.products[0].is_service, false);
  EXPECT_FALSE(flat.products[1].name.has_value());
  // The text "true" is not accepted for a boolean, so the flag stays unset instead of being
  // guessed.
  EXPECT_FALSE(flat.products[1].is_service.has_value());
  EXPECT_EQ(flat.products[1].stock_qty, "7");
  EXPECT_EQ(flat.warnings,
            (std::vector<std::string>{"SmartBill REST stocks[1]: elementul nu este un obiect JSON, ignorat.",
                                      "SmartBill REST stocks[2]: câmpul \"productName\" lipsește sau este gol."}));
  // In this shape the products sit one level deeper, grouped under a warehouse.
  const auto nested = parse_smartbill_products(
      R"({"list":[{"warehouse":{"warehouseName":"D1"},"products":[{"productName":"A","productCode":"P1","quantity":2}]}]})");
  ASSERT_EQ(nested.products.size(), 1u);
  EXPECT_EQ(nested.products[0].code, "P1");
  // Valid JSON of an unknown shape yields no products, while a text that is not JSON at all
  // throws.
  EXPECT_TRUE(parse_smartbill_products(R"({"x":[1]})").products.empty());
  EXPECT_THROW(parse_smartbill_products("<html>"), AppError);
}
