// The exchanges with other programs through the guard and the dispatcher:
// the SAGA and WinMentor files byte for byte, a supplier's XML invoice into
// the inbox (archive, duplicates from any road, refusals that store nothing)
// and the partner and invoice CSV imports (one transaction per file).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "background/intake.h"
#include "db/settings.h"
#include "error/app_error.h"
#include "support/app_fixture.h"
#include "fakes/anaf_fake.h"
#include "support/books/books.h"
#include "support/file_hash.h"
#include "support/partner_saves.h"
#include "support/test_hooks.h"
#include "support/spv_zip.h"
#include "ubl/namespaces.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;
namespace fs = std::filesystem;

namespace {

std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const std::string kBom = "\xEF\xBB\xBF";
const std::string kSagaHeader =
    kBom +
    R"("TIP";"SERIE";"NUMAR";"DATA";"CUI";"DENUMIRE";"ADRESA";"LOCALITATE";"JUDET";"TARA";"TVA";"SUMA_NET";"SUMA_TVA";"SUMA_TOTAL";"MONEDA";"CURS";"SCADENTA";"OBSERVATII")";
const std::string kWinHeader =
    kBom + "Tip;Serie;Numar;Data;CUI_Partener;Denumire_Partener;Suma_Net;Cota_TVA;Suma_TVA;Total;Moneda;Curs;Scadenta;"
           "Observatii";

struct Books : ::testing::Test {
  books::Books b{books::CompanyOptions{.cui = "RO18547290", .name = "Alfa Software SRL"}};
  TestApp& t = b.t;
  std::string co = b.co;
  void SetUp() override {}
  // The exports' own tests read rows of every form a file of an earlier
  // version holds (amounts of three decimals, words, partners without a
  // fiscal code): written as they are.
  void partner(const std::string& id, const std::string& cols, const std::string& values) {
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, " + cols + ") VALUES ('" + id + "', '" + co +
                "', 'CUSTOMER', " + values + ")");
  }
  // An invoice as the store keeps it, with its amounts as given.
  void invoice(const std::string& id, const std::string& contact, std::int64_t number, const std::string& date,
               const std::string& status, const std::string& amounts = "'100.00', '19.00', '119.00'",
               const std::string& extra_cols = "", const std::string& extra_vals = "") {
    exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "subtotal_amount, vat_amount, total_amount, status" + extra_cols + ") VALUES ('" + id + "', '" + co +
            "', '" + contact + "', 'FCT', " + std::to_string(number) + ", 'FCT-" + std::to_string(number) + "', '" +
            date + "', '2026-06-30', " + amounts + ", '" + status + "'" + extra_vals + ")");
  }
  void line(const std::string& inv, int pos, const std::string& rate, const std::string& net,
            const std::string& vat, const std::string& total) {
    exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
            "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('" + inv + "-" + std::to_string(pos) +
            "', '" + inv + "', " + std::to_string(pos) + ", 'L', '1', 'buc', '1', '" + rate + "', 'S', '" + net +
            "', '" + vat + "', '" + total + "')");
  }
  cmd::Reply exp(const char* cmd, Json path = nullptr, const char* from = "2026-05-01", const char* to = "2026-05-31") {
    Json a = {{"companyId", co}, {"dateFrom", from}, {"dateTo", to}};
    if (!path.is_null()) a["outputPath"] = path;
    return t.call(cmd, a);
  }
};

}  // namespace

// ---- SAGA and WinMentor -----------------------------------------------------------

TEST_F(Books, EmptyRangeGivesTheHeaderAlone) {
  auto saga = exp("export_saga_csv");
  ASSERT_TRUE(saga.ok) << err(saga);
  EXPECT_EQ(saga.value, kSagaHeader);
  EXPECT_EQ(std::string(saga.value).size(), 166u);
  auto win = exp("export_winmentor_csv");
  ASSERT_TRUE(win.ok) << err(win);
  EXPECT_EQ(win.value, kWinHeader);
  EXPECT_EQ(std::string(win.value).size(), 119u);
}

TEST_F(Books, SagaRecordsByteForByte) {
  partner("p1", "cui, legal_name, address, city, county, country",
          "'RO111', 'Beta \"Mare\" SRL', 'Str. 1', 'Iași', 'IS', 'DE'");
  partner("p2", "legal_name", "'=Gamma'");
  invoice("a", "p1", 42, "2026-05-18", "VALIDATED", "'12.345', 'abc', '1e3'", ", currency, exchange_rate, notes",
          ", 'EUR', 4.9765, '=SUM(A1)\nrândul 2'");
  invoice("b", "p2", 12345678, "2026-05-18", "VALIDATED", "'100', '19', '119'", ", currency", ", ''");
  invoice("c", "p1", 7, "2026-05-10", "DRAFT");
  invoice("d", "p1", 8, "2026-05-11", "STORNED");
  invoice("e", "p1", 9, "2026-04-30", "VALIDATED");
  auto r = exp("export_saga_csv");
  ASSERT_TRUE(r.ok) << err(r);
  EXPECT_EQ(std::string(r.value),
            kSagaHeader +
                "\r\n\"FC\";\"FCT\";\"12345678\";\"18.05.2026\";\"\";\"'=Gamma\";\"\";\"\";\"\";\"RO\";1;100.00;19.00;"
                "119.00;\"RON\";1;\"30.06.2026\";\"\""
                "\r\n\"FC\";\"FCT\";\"0000042\";\"18.05.2026\";\"RO111\";\"Beta \"\"Mare\"\" SRL\";\"Str. 1\";\"Iași\";"
                "\"IS\";\"DE\";1;12.34;0.00;1000.00;\"EUR\";4.9765;\"30.06.2026\";\"'=SUM(A1)\nrândul 2\"");
}

TEST_F(Books, WinMentorRecordsPerRateAndTheDestinationCheck) {
  partner("p1", "cui, legal_name", "'RO111', 'Alfa; Beta SRL'");
  invoice("a", "p1", 5, "2026-05-18", "VALIDATED", "'0', '0', '0'", ", notes", ", 'linia 1\r\nlinia 2'");
  line("a", 1, "19", "0.005", "1.00", "1.005");
  line("a", 2, "9", "50", "4.5", "54.5");
  line("a", 3, "19", "0.005", "1.00", "1.005");
  invoice("b", "p1", 4, "2026-05-18", "VALIDATED", "'10', '1.9', '11.9'");
  auto r = exp("export_winmentor_csv");
  ASSERT_TRUE(r.ok) << err(r);
  EXPECT_EQ(std::string(r.value),
            kWinHeader +
                "\r\nFACT;FCT;5;18/05/2026;RO111;Alfa  Beta SRL;50.00;9;4.50;54.50;RON;1;30/06/2026;linia 1  linia 2"
                "\r\nFACT;FCT;5;18/05/2026;RO111;Alfa  Beta SRL;0.01;19;2.00;2.01;RON;1;30/06/2026;linia 1  linia 2"
                "\r\nFACT;FCT;4;18/05/2026;RO111;Alfa  Beta SRL;10.00;19;1.90;11.90;RON;1;30/06/2026;");

  // To a file: the same bytes, the path answered; refused paths write nothing.
  const fs::path out = t.dir().parent_path() / ("wm-" + co + ".csv");
  auto w = exp("export_winmentor_csv", out.string());
  ASSERT_TRUE(w.ok) << err(w);
  EXPECT_EQ(w.value, out.string());
  EXPECT_EQ(file_bytes(out), std::string(r.value));
  fs::remove(out);
  for (Json bad : {Json("relativ.csv"), Json("")})
    EXPECT_EQ(err(exp("export_saga_csv", bad)), validation("Calea trebuie să fie absolută.")) << bad;
  EXPECT_EQ(err(exp("export_saga_csv", (t.dir() / "in-data.csv").string())),
            validation("Nu se poate scrie în dosarul de date al aplicației."));
  EXPECT_FALSE(fs::exists(t.dir() / "in-data.csv"));

  // A partner that is not the company's stops the export.
  exec(t, "PRAGMA foreign_keys = OFF; UPDATE invoices SET contact_id = 'gone' WHERE id = 'b'; PRAGMA foreign_keys = ON;");
  EXPECT_EQ(err(exp("export_saga_csv")), fixture::kNotFound);
}

// ---- XML import -------------------------------------------------------------------

namespace {

std::string invoice_xml(const std::string& id, const std::string& supplier_cui, const std::string& customer_cui,
                const std::string& payable, const std::string& date = "2026-12-10", const std::string& extra = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + ubl::invoice_open_tag() + "<cbc:ID>" + id +
         "</cbc:ID><cbc:IssueDate>" + date +
         "</cbc:IssueDate><cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>"
         "<cac:AccountingSupplierParty><cac:Party><cac:PartyTaxScheme><cbc:CompanyID>" + supplier_cui +
         "</cbc:CompanyID></cac:PartyTaxScheme><cac:PartyLegalEntity><cbc:RegistrationName>Furnizor SRL"
         "</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>"
         "<cac:AccountingCustomerParty><cac:Party><cac:PartyTaxScheme><cbc:CompanyID>" + customer_cui +
         "</cbc:CompanyID></cac:PartyTaxScheme></cac:Party></cac:AccountingCustomerParty>"
         "<cac:LegalMonetaryTotal><cbc:PayableAmount currencyID=\"RON\">" + payable +
         "</cbc:PayableAmount></cac:LegalMonetaryTotal>" + extra + "</Invoice>";
}

}  // namespace

struct XmlImport : Books {
  fs::path in_dir;
  void SetUp() override {
    Books::SetUp();
    in_dir = t.dir().parent_path() / ("in-" + co);
    fs::create_directories(in_dir);
  }
  void TearDown() override { fs::remove_all(in_dir); }
  std::string file(const std::string& name, const std::string& bytes) {
    const auto p = in_dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  cmd::Reply from_file(const std::string& path, bool dry = false) {
    return t.call("import_invoice_xml_from_file", {{"filePath", path}, {"companyId", co}, {"dryRun", dry}});
  }
  cmd::Reply text(const std::string& xml, const std::string& company = "") {
    return t.call("import_invoice_xml", {{"xmlContent", xml}, {"companyId", company.empty() ? co : company}});
  }
  std::int64_t rows() { return q_int(t, "SELECT COUNT(*) FROM received_invoices"); }
  std::size_t archived() {
    std::size_t n = 0;
    for (const auto& root : {t.dir() / "archive", in_dir / "elsewhere"})
      if (fs::exists(root))
        for (auto& e : fs::recursive_directory_iterator(root)) n += e.is_regular_file();
    return n;
  }
};

TEST_F(XmlImport, RecordsTheInvoiceWithItsArchivedFile) {
  const std::string xml = invoice_xml("FF-7", "RO111", "RORO18547290", "1234.565");
  auto dry = from_file(file("a.XML", xml), true);
  ASSERT_TRUE(dry.ok) << err(dry);
  EXPECT_EQ(compact(dry.value), R"({"imported":1,"invoiceNumber":"FF-7","supplierName":"Furnizor SRL",)"
                                R"("supplierCui":"RO111","issueDate":"2026-12-10","totalAmount":"1234.57","errors":[]})");
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(archived(), 0u);

  auto r = from_file(file("a.XML", xml));
  ASSERT_TRUE(r.ok) << err(r);
  EXPECT_EQ(r.value["imported"], 1);
  const std::string path = q_text(t, "SELECT xml_path FROM received_invoices");
  EXPECT_EQ(file_bytes(path), xml);
  // Fingerprinted as written, for the archive's integrity check.
  EXPECT_EQ(q_text(t, "SELECT xml_sha256 || '|' || xml_size FROM received_invoices"),
            support::sha256_hex(xml) + "|" + std::to_string(xml.size()));
  EXPECT_EQ(fs::path(path).parent_path().parent_path(), t.dir() / "archive" / "received" / "manual" / "2026");
  EXPECT_EQ(q_text(t, "SELECT anaf_download_id || '|' || status || '|' || issuer_cui || '|' || total_amount || '|' || "
                      "COALESCE(anaf_index, 'NULL') FROM received_invoices"),
            "manual-" + support::sha256_hex(xml).substr(0, 32) + "|NEW|RO111|1234.57|NULL");

  // The same text with byte-order marks in front is the same file.
  auto twice = text(kBom + kBom + xml);
  ASSERT_TRUE(twice.ok);
  EXPECT_EQ(compact(twice.value["errors"]), R"(["Factura FF-7 a fost deja importată (același fișier XML)."])");
  EXPECT_EQ(twice.value["totalAmount"], "1234.57");
  // Into another company whose code it names too: the key is taken.
  const std::string other = t.add_company("RO12345674", "Gama SRL");
  auto elsewhere = text(invoice_xml("FF-7", "RO111", "", "1234.565"), other);
  ASSERT_TRUE(elsewhere.ok);
  EXPECT_EQ(rows(), 2);  // a different text: its own key
  EXPECT_EQ(compact(text(xml, other).value["errors"]),
            R"(["Factura XML este adresată companiei cu CUI RORO18547290 — nu companiei active (RO12345674)."])");
}

TEST_F(XmlImport, RefusalsStoreNothing) {
  struct Case {
    std::string xml;
    std::string error;
    bool fields;
  } cases[] = {
      {"<Invoice><cbc:ID>1</cbc:ID></Wrong>", "Eroare parsare XML: ", false},
      {"<!DOCTYPE x [<!ENTITY a \"b\">]><Invoice><cbc:ID>1</cbc:ID></Invoice>", "Eroare parsare XML: ", false},
      {invoice_xml("", "RO111", "", "1"), "Numărul facturii lipsește din XML.", false},
      {invoice_xml("FF-1", "RO111", "", "1.234,56"),
       "Suma de plată '1.234,56' din XML nu este un număr valid — factura nu a fost importată.", true},
      {invoice_xml("FF-2", "RO111", "RO12345674", "10"),
       "Factura XML este adresată companiei cu CUI RO12345674 — nu companiei active (RO18547290).", true},
  };
  for (const auto& c : cases) {
    auto r = text(c.xml);
    ASSERT_TRUE(r.ok) << err(r);
    EXPECT_EQ(r.value["imported"], 0);
    ASSERT_EQ(r.value["errors"].size(), 1u) << c.xml;
    EXPECT_EQ(std::string(r.value["errors"][0]).substr(0, c.error.size()), c.error) << c.xml;
    EXPECT_EQ(r.value["invoiceNumber"].is_null(), !c.fields) << c.xml;
  }
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(archived(), 0u);
  // A customer code that is only "RO" names nobody and passes.
  EXPECT_EQ(text(invoice_xml("FF-3", "RO111", "RO", "10")).value["imported"], 1);
}

TEST_F(XmlImport, FilesAreCheckedBeforeTheyAreRead) {
  EXPECT_EQ(err(from_file(in_dir.string() + "/nu-exista.xml.bak")),
            validation("Fișierul trebuie să aibă extensia .xml."));
  EXPECT_EQ(err(from_file(in_dir.string() + "/a.xm")), validation("Fișierul trebuie să aibă extensia .xml."));
  EXPECT_EQ(from_file(in_dir.string() + "/lipsa.xml").value["kind"], "Other");
  // Exactly 10 MiB is read; one byte more is refused unread.
  std::string xml = invoice_xml("FF-9", "RO111", "", "10");
  const std::size_t limit = 10u * 1024u * 1024u;
  std::string padded = xml + std::string(limit - xml.size(), ' ');
  ASSERT_EQ(padded.size(), limit);
  EXPECT_EQ(from_file(file("big.xml", padded)).value["imported"], 1);
  EXPECT_EQ(err(from_file(file("bigger.xml", padded + " "))),
            validation("Fișierul XML depășește limita maximă de 10 MiB."));
  EXPECT_EQ(err(text(padded + " ")), validation("Fișierul XML depășește limita maximă de 10 MiB."));
  EXPECT_EQ(from_file(file("latin.xml", "<a>\xE9</a>")).value["kind"], "Other");
}

TEST_F(XmlImport, TheArchiveFollowsItsLocationSetting) {
  const fs::path elsewhere = in_dir / "elsewhere";
  fs::create_directories(elsewhere);
  db::put_setting(t.pool(), "archive_path_override", elsewhere.string());
  ASSERT_EQ(text(invoice_xml("FF-4", "RO111", "", "10", "15.03.2025")).value["imported"], 1);
  const fs::path p = q_text(t, "SELECT xml_path FROM received_invoices");
  EXPECT_TRUE(fs::exists(p));
  // A date not written as a year first files it under this year.
  EXPECT_EQ(p.parent_path().parent_path(), elsewhere / "received" / "manual" / "2026");
}

TEST_F(XmlImport, TheSameInvoiceFromTheSpvAndByHandIsStoredOnce) {
  using background::IntakeOutcome;
  const fs::path root = t.dir() / "archive";
  auto spv = [&](const std::string& msg, const std::string& xml) {
    // Through the SPV inbox and its synchronisation, as the program receives it.
    const auto before = rows();
    b.anaf().add_received("18547290", xml);
    b.ok("anaf_sync_spv", {{"companyId", co}, {"testMode", false}});
    (void)msg;
    return rows() > before ? IntakeOutcome::Stored : IntakeOutcome::Duplicate;
  };
  // SPV first, then by hand: the hand import names the invoice.
  const std::string first = invoice_xml("FF-100", "RO111", "RO18547290", "119.00");
  ASSERT_EQ(spv("m1", first), IntakeOutcome::Stored);
  auto by_hand = text(first + "\n");  // another text of the same invoice
  ASSERT_TRUE(by_hand.ok);
  EXPECT_EQ(compact(by_hand.value["errors"]), R"(["Factura FF-100 de la Furnizor SRL există deja în sistem."])");
  // By hand first, then the SPV: the message stays a notification that says so.
  const std::string second = invoice_xml("FF-101", "111", "RO18547290", "50.00");
  ASSERT_EQ(text(second).value["imported"], 1);
  const auto files = archived();
  EXPECT_EQ(spv("m2", invoice_xml("FF-101", "RO111", "RO18547290", "50.00")), IntakeOutcome::Duplicate);
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM notifications WHERE body = 'Factura FF-101 de la Furnizor SRL există deja "
                     "în sistem.'"),
            1);
  EXPECT_EQ(archived(), files);
}

// ---- CSV imports ------------------------------------------------------------------

struct CsvImport : Books {
  static constexpr const char* kHeader =
      "company_cui;customer_cui;customer_name;series;number;issue_date;due_date;item_name;qty;unit;unit_price;vat_rate";
  cmd::Reply invoices(const std::string& body, bool dry = false) {
    return t.call("import_invoices_csv", {{"content", std::string(kHeader) + "\n" + body}, {"companyId", co},
                                          {"dryRun", dry}});
  }
  cmd::Reply contacts(const std::string& content, bool dry = false) {
    return t.call("import_contacts_csv", {{"content", content}, {"companyId", co}, {"dryRun", dry}});
  }
  static std::string row(const std::string& number, const std::string& qty = "2", const std::string& price = "10.005",
                         const std::string& rate = "19", const std::string& date = "2025-06-10") {
    return "RO18547290;;Client Unu SRL;FACT;" + number + ";" + date + ";" + date + ";Servicii;" + qty + ";buc;" + price +
           ";" + rate + "\n";
  }
  std::int64_t counter() { return q_int(t, "SELECT last_invoice_number FROM companies WHERE id = '" + co + "'"); }
  // The number the next invoice takes, as the user sets it.
  void next_number(std::int64_t n) { b.ok("update_company", {{"id", co}, {"input", {{"nextInvoiceNumber", n}}}}); }
};

TEST_F(CsvImport, InvoicesAreStoredWholeWithTheirNumbersAndTheCounterRaised) {
  next_number(6);
  const std::string file = row("7") + row("3", "1", "1000,50", "21", "2026-01-15");
  auto dry = invoices(file, true);
  ASSERT_TRUE(dry.ok) << err(dry);
  EXPECT_EQ(compact(dry.value), R"({"imported":2,"errors":[]})");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoices"), 0);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM contacts"), 0);

  auto r = invoices(file);
  ASSERT_TRUE(r.ok) << err(r);
  EXPECT_EQ(compact(r.value), R"({"imported":2,"errors":[]})");
  EXPECT_EQ(q_text(t, "SELECT group_concat(full_number || ' ' || subtotal_amount || '/' || vat_amount || '/' || "
                      "total_amount || ' ' || status, ', ') FROM (SELECT * FROM invoices ORDER BY number)"),
            "FACT-0003 1000.50/210.11/1210.61 DRAFT, FACT-0007 20.01/3.80/23.81 DRAFT");
  EXPECT_EQ(counter(), 7);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM contacts"), 1);  // one partner for both rows

  // The same file again stores nothing and names every row.
  auto again = invoices(file);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(compact(again.value),
            R"({"imported":0,"errors":["Linia 2: factura FACT-7 există deja — nu a fost importată din nou.",)"
            R"("Linia 3: factura FACT-3 există deja — nu a fost importată din nou."]})");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoices"), 2);
  // A number below the counter leaves it as it is.
  ASSERT_TRUE(invoices(row("4", "1", "1", "21", "2026-01-15")).ok);
  EXPECT_EQ(counter(), 7);
}

TEST_F(CsvImport, ARowFailingItsChecksStoresNothingOfTheFile) {
  struct Case {
    std::string rows;
    std::string error;
  } cases[] = {
      {row("1", "1,5"), "Linia 2: cantitate invalidă '1,5'"},
      {row("1") + row("2", "1", "10", "18.5"),
       "Linia 3: Cotă TVA invalidă: 18.5%. Valori permise: "},
      {row("0"), "Linia 2: număr factură invalid '0'"},
      {row("-5"), "Linia 2: număr factură invalid '-5'"},
      {row("1", "1", "1", "21", "2026-02-30"), "Linia 2: dată emitere invalidă '2026-02-30' (format AAAA-LL-ZZ)."},
      {row("1", "1", "1", "22"), "Linia 2: cotă TVA invalidă '22'. Valori permise: 0, 5, 9, 11, 19, 21."},
      {row("1", "1", "1", "19,00"), "Linia 2: cotă TVA invalidă '19,00'"},
      {"RO1;;C;FACT;1;2026-01-15;;S;1;buc;1;21\n",
       "Linia 2: company_cui 'RO1' nu corespunde cu compania activă (RO18547290)."},
      {"RO18547290;RO18547291;C;FACT;1;2026-01-15;;S;1;buc;1;21\n",
       "Linia 2: CUI client 'RO18547291' are cifra de control invalidă."},
      {";;;;;;;;;;;\n", "Linia 2: coloana 'company_cui' este obligatorie pentru a verifica proprietatea facturii."},
      // a number that would push the company's counter to its end
      {row("9223372036854775807"), "Linia 2: număr factură prea mare '9223372036854775807' (cel mult 999999999)."},
      {row("1000000000"), "Linia 2: număr factură prea mare '1000000000'"},
      {"RO18547290;;C;FACT;1;2026-01-15;2026-01-14;S;1;buc;1;21\n",
       "Linia 2: data scadenței 2026-01-14 este înaintea datei emiterii 2026-01-15."},
      {row("1", "0"), "Linia 2: cantitatea nu poate fi zero ('0')."},
      {row("1", "0.000"), "Linia 2: cantitatea nu poate fi zero ('0.000')."},
  };
  for (const auto& c : cases) {
    auto r = invoices(c.rows);
    ASSERT_TRUE(r.ok) << err(r);
    EXPECT_EQ(r.value["imported"], 0) << c.rows;
    ASSERT_FALSE(r.value["errors"].empty()) << c.rows;
    // The line-rate refusal ends with the table's list of rates: compared by its start.
    EXPECT_EQ(std::string(r.value["errors"].back()).rfind(c.error, 0), 0u) << r.value["errors"].back();
    EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoices"), 0) << c.rows;
  }
  EXPECT_EQ(err(t.call("import_invoices_csv", {{"content", ""}, {"companyId", co}, {"dryRun", true}})),
            validation("Coloana CSV obligatorie 'company_cui' lipsește din header."));
}

// A row the books refuse only at its write (its month locked, as a new draft
// would be refused) is rolled back alone, its new partner with it, and named;
// the rows around it are stored and the counter follows them.
TEST_F(CsvImport, ARowRefusedAtItsWriteIsRolledBackAloneAndTheOthersStored) {
  b.ok("lock_period", {{"companyId", co}, {"period", "2026-01"}, {"note", nullptr}});
  auto r = invoices(row("1", "1", "1", "21", "2026-01-15") + row("2", "1", "1", "21", "2026-02-15"));
  ASSERT_TRUE(r.ok) << err(r);
  EXPECT_EQ(r.value["imported"], 1) << compact(r.value);
  ASSERT_EQ(r.value["errors"].size(), 1u) << compact(r.value);
  const std::string refused = r.value["errors"][0];
  EXPECT_EQ(refused.rfind("Linia 2: ", 0), 0u) << refused;
  EXPECT_NE(refused.find("Perioada ianuarie 2026 este blocată manual"), std::string::npos) << refused;
  EXPECT_EQ(q_text(t, "SELECT group_concat(full_number) FROM invoices"), "FACT-0002");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoice_line_items"), 1);
  // The partner the refused row made went with it; the next row made it again.
  EXPECT_EQ(q_text(t, "SELECT group_concat(legal_name) FROM contacts"), "Client Unu SRL");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoices i JOIN contacts c ON c.id = i.contact_id"), 1);
  EXPECT_EQ(counter(), 2);
}

// The company has one counter for every series: numbers a file brings in a
// series other than the company's own leave it alone, and a draft typed in
// that series then moves past them instead of failing on a taken number.
TEST_F(CsvImport, ADraftOfAnImportedSeriesTakesTheNextFreeNumber) {
  auto r = t.call("import_invoices_csv",
                  {{"content", std::string(kHeader) + "\n" +
                                   "RO18547290;;Client Unu SRL;AB;1;2026-03-02;2026-03-02;Servicii;1;buc;10;21\n"
                                   "RO18547290;;Client Unu SRL;AB;2;2026-03-03;2026-03-03;Servicii;1;buc;10;21\n"
                                   "RO18547290;;Client Unu SRL;AB;3;2026-03-04;2026-03-04;Servicii;1;buc;10;21\n"},
                   {"companyId", co},
                   {"dryRun", false}});
  ASSERT_TRUE(r.ok) << err(r);
  ASSERT_EQ(r.value["imported"], 3) << compact(r.value);
  EXPECT_EQ(counter(), 0);  // AB is not the company's series: its counter stays

  // The customer the file brought (the books' own company code is this company's).
  const std::string client = q_text(t, "SELECT id FROM contacts WHERE legal_name = 'Client Unu SRL'");
  const std::string first = b.invoice().to(client).series("AB").date("2026-03-10").draft();
  EXPECT_EQ(b.number_of(first), "AB-0004");
  const std::string second = b.invoice().to(client).series("AB").date("2026-03-10").draft();
  EXPECT_EQ(b.number_of(second), "AB-0005");
  // The company's own series goes on from the counter.
  EXPECT_EQ(b.number_of(b.invoice().to(client).date("2026-03-10").draft()), "FACT-0006");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoices WHERE series = 'AB'"), 5);
}

TEST_F(CsvImport, RowLimit) {
  std::string rows;
  for (int i = 0; i < 50000; ++i) rows += "RO18547290;;C;FACT;" + std::to_string(i + 1) + ";2026-01-15;;S;1;buc;1;21\n";
  auto ok = invoices(rows, true);
  ASSERT_TRUE(ok.ok) << err(ok);
  EXPECT_EQ(ok.value["imported"], 50000);
  EXPECT_EQ(err(invoices(rows + "RO18547290;;C;FACT;50001;2026-01-15;;S;1;buc;1;21\n", true)),
            validation("Fișier CSV prea mare (peste 50000 de rânduri) — împărțiți-l în fișiere mai mici."));
  std::string partners = "type;cui;name\n";
  for (int i = 0; i <= 50000; ++i) partners += "CUSTOMER;;P" + std::to_string(i) + "\n";
  EXPECT_EQ(err(contacts(partners, true)),
            validation("Fișier CSV prea mare (peste 50000 de rânduri) — împărțiți-l în fișiere mai mici."));
}

namespace {

// An invoices file of `rows` rows numbered from 1 in the company's series,
// for seven customers without a fiscal code.
std::string numbered_invoices(int rows) {
  std::string f = CsvImport::kHeader;
  f += "\n";
  for (int i = 1; i <= rows; ++i)
    f += "RO18547290;;Client " + std::to_string(i % 7) + ";FACT;" + std::to_string(i) +
         ";2026-11-15;2026-12-15;Servicii;1;buc;10;21\n";
  return f;
}

// Another writer of the same books taking the write lock again and again
// (an empty write transaction every few milliseconds) and timing each wait:
// its longest wait is the longest the lock was held by anyone meanwhile.
class LockProbe {
 public:
  explicit LockProbe(db::Pool& pool) : pool_(pool), thread_([this] { loop(); }) {}
  ~LockProbe() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  double longest_ms() const { return longest_ms_; }

 private:
  void loop() {
    while (!stop_) {
      const auto t0 = std::chrono::steady_clock::now();
      db::with_transaction(pool_, [](db::Connection&) {});
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      longest_ms_ = std::max(longest_ms_.load(), ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  }
  db::Pool& pool_;
  std::atomic<bool> stop_{false};
  std::atomic<double> longest_ms_{0};
  std::thread thread_;
};

}  // namespace

// The invoices are stored in parts of their own, each a short write
// transaction: held between two parts (a pause point) as long as a save may
// wait, the import keeps no lock, and another client's partner saves go on.
TEST_F(CsvImport, AnotherClientsSaveGoesOnBetweenTheImportsParts) {
  const std::string partner = b.partner().name("Beta SRL").cui("RO16341004").make();
  test_hooks::arm("exchange.invoices_csv.mid_rows");
  cmd::Reply reply;
  std::thread importer([&] {
    reply = t.call("import_invoices_csv", {{"content", numbered_invoices(3000)}, {"companyId", co}, {"dryRun", false}});
  });
  // Let go and waited for on every road out of the test.
  struct Join {
    std::thread& th;
    ~Join() {
      test_hooks::release("exchange.invoices_csv.mid_rows");
      if (th.joinable()) th.join();
    }
  } join{importer};
  ASSERT_TRUE(test_hooks::wait_reached("exchange.invoices_csv.mid_rows", std::chrono::seconds(30)));
  // Half the file stored and committed already, the counter with it.
  EXPECT_GE(q_int(t, "SELECT COUNT(*) FROM invoices"), 1500);
  EXPECT_LT(q_int(t, "SELECT COUNT(*) FROM invoices"), 3000);
  EXPECT_EQ(counter(), q_int(t, "SELECT COALESCE(MAX(number), 0) FROM invoices"));
  fixture::PartnerSaves saves(b, partner);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const double longest_while_held = saves.longest_ms();
  const int saves_while_held = saves.saves();
  test_hooks::release("exchange.invoices_csv.mid_rows");
  importer.join();
  saves.stop();
  EXPECT_GE(saves_while_held, 2);
  EXPECT_LT(longest_while_held, 750.0) << "a partner save waited for the import";
  EXPECT_TRUE(saves.refused().empty()) << saves.refused().front();
  ASSERT_TRUE(reply.ok) << err(reply);
  EXPECT_EQ(compact(reply.value), R"({"imported":3000,"errors":[]})");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoices"), 3000);
  EXPECT_EQ(counter(), 3000);
}

// No write transaction of the import lasts more than a small part of the
// whole import: another writer waits a part at most. TAVORIN_CSV_HOLD_ROWS
// sets the file's size for a measure (up to the 50,000 rows a file may have).
TEST_F(CsvImport, TheImportsLongestWriteIsOnePartNotTheFile) {
  const char* env = std::getenv("TAVORIN_CSV_HOLD_ROWS");
  const int rows = env ? std::clamp(std::atoi(env), 1000, 50000) : 5000;
  const std::string file = numbered_invoices(rows);
  LockProbe probe(t.pool());
  const auto t0 = std::chrono::steady_clock::now();
  auto r = t.call("import_invoices_csv", {{"content", file}, {"companyId", co}, {"dryRun", false}});
  const double whole_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  probe.stop();
  ASSERT_TRUE(r.ok) << err(r);
  EXPECT_EQ(r.value["imported"], rows);
  std::cout << "[ measure  ] " << rows << " rows: import " << whole_ms << " ms, longest write-lock wait "
            << probe.longest_ms() << " ms\n";
  EXPECT_LT(probe.longest_ms(), 1000.0);
  EXPECT_LT(probe.longest_ms() * 4, whole_ms) << "the import held the write lock for most of its run";
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoices"), rows);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM contacts"), 7);
  EXPECT_EQ(counter(), rows);
}

// A partners file is stored in parts as well: between two of them another
// client saves a partner at once, and a row whose code that partner took
// meanwhile is refused alone with its message while the others are stored.
TEST_F(CsvImport, APartnersFilesRowWhoseCodeWasSavedMeanwhileIsRefusedAlone) {
  std::string file = "type;cui;name\n";
  for (int i = 0; i < 600; ++i)
    file += i == 550 ? std::string("SUPPLIER;RO12345674;Gama\n") : "CUSTOMER;;Partener " + std::to_string(i) + "\n";
  test_hooks::arm("exchange.contacts_csv.mid_rows");
  cmd::Reply reply;
  std::thread importer([&] { reply = contacts(file); });
  struct Join {
    std::thread& th;
    ~Join() {
      test_hooks::release("exchange.contacts_csv.mid_rows");
      if (th.joinable()) th.join();
    }
  } join{importer};
  ASSERT_TRUE(test_hooks::wait_reached("exchange.contacts_csv.mid_rows", std::chrono::seconds(30)));
  const auto t0 = std::chrono::steady_clock::now();
  auto saved = t.call("create_contact", {{"input", {{"companyId", co}, {"contactType", "SUPPLIER"},
                                                     {"legalName", "Gama Distribuție"}, {"cui", "RO12345674"}}}});
  const double save_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(saved.ok) << err(saved);
  EXPECT_LT(save_ms, 750.0) << "the save waited for the import";
  test_hooks::release("exchange.contacts_csv.mid_rows");
  importer.join();
  ASSERT_TRUE(reply.ok) << err(reply);
  EXPECT_EQ(reply.value["imported"], 599) << compact(reply.value);
  ASSERT_EQ(reply.value["errors"].size(), 1u) << compact(reply.value);
  EXPECT_EQ(std::string(reply.value["errors"][0]).rfind("Linia 552: ", 0), 0u) << compact(reply.value);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM contacts"), 600);
  EXPECT_EQ(q_text(t, "SELECT group_concat(legal_name) FROM contacts WHERE cui = 'RO12345674'"), "Gama Distribuție");
}

TEST_F(CsvImport, PartnersAreAllCheckedBeforeAnyIsStored) {
  const std::string file =
      "type;cui;name;address;city;county;email;phone;extra\n"
      "CUSTOMER;;Firma SRL\n"
      "supplier;ro 18547291x;Beta\n";
  // A row error stores nothing; the dry run says the same.
  for (bool dry : {true, false}) {
    auto r = contacts(file, dry);
    ASSERT_TRUE(r.ok) << err(r);
    EXPECT_EQ(compact(r.value), R"({"imported":0,"errors":["Linia 3: CUI 'ro 18547291x' are cifra de control invalidă."]})");
  }
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM contacts"), 0);

  struct Case {
    const char* rows;
    const char* error;
  } cases[] = {
      {"CUSTOMER;RO87654321\n", "Linia 2: câmpuri insuficiente (minim 3 necesare)"},
      {"X;;Firma\n", "Linia 2: tip partener invalid 'X'. Valori permise: CUSTOMER, SUPPLIER, BOTH."},
      {"CUSTOMER;;   \n", "Linia 2: numele este obligatoriu"},
      {"CUSTOMER;RO18547290;Noi\n", "Linia 2: CUI 'RO18547290' este al companiei active — nu poate fi importat ca partener."},
      {"\"CUSTOMER;x\n", "Linia 2: eroare parsare CSV: ghilimele neînchise (deschise la poziția 3)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(compact(contacts(std::string("h\n") + c.rows).value["errors"]), compact(Json::array({c.error})))
        << c.rows;

  const std::string good =
      "type;cui;name;address;city;county;email;phone;extra\n"
      "customer;;Firma SRL\n"
      "BOTH;DE123456789;Gmbh;Str. 1;Berlin;;a@b.de;+49;ignored\n"
      "SUPPLIER;RO 12345674;Gama\n"
      "CUSTOMER;;Firma SRL\n";
  auto r = contacts(good);
  ASSERT_TRUE(r.ok) << err(r);
  EXPECT_EQ(compact(r.value),
            R"({"imported":3,"errors":["Linia 5: partenerul «Firma SRL» există deja — nu a fost importat din nou."]})");
  EXPECT_EQ(q_text(t, "SELECT group_concat(contact_type || ':' || COALESCE(cui, '-') || ':' || legal_name || ':' || "
                      "COALESCE(city, '-') || ':' || COALESCE(phone, '-'), ', ') FROM (SELECT * FROM contacts ORDER BY "
                      "legal_name)"),
            "CUSTOMER:-:Firma SRL:-:-, SUPPLIER:RO12345674:Gama:-:-, BOTH:DE123456789:Gmbh:Berlin:+49");
  // Again: nothing new, every row named.
  auto again = contacts(good);
  EXPECT_EQ(again.value["imported"], 0);
  EXPECT_EQ(again.value["errors"].size(), 4u);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM contacts"), 3);
}
