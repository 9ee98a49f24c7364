// The import from other programs along the whole road: a file staged into a
// batch, previewed and committed once, with the rows it creates.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fakes/smartbill_fake.h"
#include "platform/credentials.h"
#include "support/app_fixture.h"
#include "support/dbf_bytes.h"

using namespace tavorin;
using fixture::TestApp;

namespace {

// Closing happens inside the statement: the temporary stream is destroyed at its end, so the bytes
// are on file before the path is returned. Binary mode keeps CRLF and zero bytes as given. Writing
// to a name already used in the same app directory replaces the old content, which the looping
// tests rely on.
std::string write_file(TestApp& t, const std::string& name, const std::string& bytes) {
  const auto p = t.dir() / name;
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

// Direction comes from the fiscal codes. RO12345674 is the fixture's company: it supplies the
// first invoice, so that one is issued, and it is the client of the second, which is received. The
// other party is RO1234565 both times, hence one contact for two invoices. Totals at 19%: 2 x
// 10,50 = 21.00 + 3.99 = 24.99, and 2 x 10 = 20.00 + 3.80 = 23.80.
const char* kInvoicesXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Facturi>"
    "<Factura><Antet><FurnizorCIF>RO12345674</FurnizorCIF><ClientNume>Client SRL</ClientNume>"
    "<ClientCIF>RO1234565</ClientCIF><FacturaNumar>0042</FacturaNumar><FacturaSerie>FCT</FacturaSerie>"
    "<FacturaData>05.03.2024</FacturaData></Antet><Detalii><Continut><Linie><Descriere>Marfa</Descriere>"
    "<Cantitate>2</Cantitate><Pret>10,50</Pret><ProcTVA>19</ProcTVA></Linie></Continut></Detalii></Factura>"
    "<Factura><Antet><FurnizorCIF>RO1234565</FurnizorCIF><FurnizorNume>Furnizor SRL</FurnizorNume>"
    "<ClientCIF>RO12345674</ClientCIF><FacturaNumar>7</FacturaNumar><FacturaData>06.03.2024</FacturaData></Antet>"
    "<Detalii><Continut><Linie><Descriere>Servicii</Descriere><Cantitate>2</Cantitate><Pret>10</Pret>"
    "<ProcTVA>19</ProcTVA></Linie></Continut></Detalii></Factura></Facturi>";

// The two invoices, the issued one numbered 0007 without series or date.
std::string without_series_or_date() {
  // This text has to stay identical to the run of tags in kInvoicesXml. If it no longer matched,
  // find would return npos and replace would throw std::out_of_range.
  const std::string head = "<FacturaNumar>0042</FacturaNumar><FacturaSerie>FCT</FacturaSerie><FacturaData>05.03.2024"
                           "</FacturaData>";
  std::string xml = kInvoicesXml;
  xml.replace(xml.find(head), head.size(), "<FacturaNumar>0007</FacturaNumar>");
  return xml;
}

// Everything a commit can create, counted.
std::string live_rows(TestApp& t) {
  // The counts cover the whole database, not one company, and come back as one string, so a single
  // comparison shows which table changed.
  return fixture::q_text(t, "SELECT (SELECT COUNT(*) FROM contacts) || ' contacts, ' || (SELECT COUNT(*) FROM products) "
                            "|| ' products, ' || (SELECT COUNT(*) FROM invoices) || ' invoices, ' || (SELECT COUNT(*) "
                            "FROM invoice_line_items) || ' lines, ' || (SELECT COUNT(*) FROM received_invoices) || "
                            "' received, ' || (SELECT COUNT(*) FROM stock_ledger) || ' stock rows'");
}

// What the process has read through read(2) and its kin so far.
std::uint64_t bytes_read_so_far() {
  // The file holds "name: value" pairs, which the loop reads two tokens at a time. The rchar
  // figure is for the whole process, so reads by other threads count too, and so do reads answered
  // from the page cache. Without the file or the key the result is 0.
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// Every test gets a new instance, so a new app with an admin signed in and one company. That
// company's fiscal code must stay the one written in the XML samples, since it decides which
// invoices count as issued and which as received.
class ImportWaveC : public ::testing::Test {
 protected:
  void SetUp() override {
    t.sign_in("admin");
    company = t.add_company("RO12345674", "Firma Mea SRL");
  }
  Json stage(const std::string& source, const std::string& path) {
    // A failed stage is reported with EXPECT because gtest's ASSERT macros return without a value
    // and cannot be used in a function that returns Json. The test therefore goes on with the
    // error reply in hand.
    auto r = t.call("import_wave_c_stage",
                    {{"companyId", company}, {"source", source}, {"filePaths", Json::array({path})}});
    EXPECT_TRUE(r.ok) << r.value.dump();
    return r.value;
  }
  TestApp t;
  std::string company;
};

}  // namespace

// Follows one batch from PARSED to COMMITTED, then stages the same file again. The second batch is
// a separate one whose rows are matched to what the first created.
TEST_F(ImportWaveC, SagaXmlStagesPreviewsAndCommitsOnce) {
  const std::string path = write_file(t, "facturi.xml", kInvoicesXml);
  // The source is written in lower case here and in upper case further down; both are accepted.
  const Json staged = stage("saga_xml", path);
  const std::string batch = staged["batchId"];
  EXPECT_EQ(staged["counts"]["invoices"]["new"], 2);
  EXPECT_EQ(staged["counts"]["contacts"]["new"], 1) << "the client and the supplier share one fiscal code";

  auto preview = t.call("import_wave_c_preview", {{"companyId", company}, {"batchId", batch}});
  ASSERT_TRUE(preview.ok);
  EXPECT_EQ(preview.value["sampleInvoices"].size(), 2u);
  // Previewing leaves the batch in PARSED, so it can still be committed.
  EXPECT_EQ(fixture::q_text(t, "SELECT status FROM import_batch WHERE id = '" + batch + "'"), "PARSED");

  auto commit = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", batch}});
  ASSERT_TRUE(commit.ok) << commit.value.dump();
  EXPECT_EQ(commit.value["invoices"]["created"], 2) << commit.value.dump();
  EXPECT_EQ(fixture::q_text(t, "SELECT status FROM import_batch WHERE id = '" + batch + "'"), "COMMITTED");
  // The day-first date 05.03.2024 is stored as 2024-03-05, and the full number is series and
  // number joined with no separator, leading zeros kept: FCT + 0042. The received invoice is not
  // in this table, so the query finds one row.
  EXPECT_EQ(fixture::q_text(t, "SELECT full_number || '|' || issue_date || '|' || total_amount || '|' || status FROM "
                               "invoices WHERE imported_batch_id = '" + batch + "'"),
            "FCT0042|2024-03-05|24.99|DRAFT");
  EXPECT_EQ(fixture::q_text(t, "SELECT net_amount || '/' || vat_amount || '/' || total_amount FROM received_invoices"),
            "20.00/3.80/23.80");
  // FCT is not the series the company numbers (FACT): its counter stays.
  EXPECT_EQ(fixture::q_int(t, "SELECT last_invoice_number FROM companies WHERE id = '" + company + "'"), 0);

  // A committed batch cannot be committed again: the call is refused as a conflict instead of
  // answering with zero created.
  auto again = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", batch}});
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.value.dump(), R"({"kind":"Conflict","message":"Conflict: Lotul de import a fost deja importat."})");

  // The same file staged again finds everything it created.
  const Json restaged = stage("SAGA_XML", path);
  EXPECT_EQ(restaged["counts"]["invoices"]["matched"], 2) << restaged.dump();
  EXPECT_EQ(restaged["counts"]["contacts"]["matched"], 1) << restaged.dump();
  // A batch whose rows are all matched is still a valid commit: it succeeds and adds nothing. This
  // differs from a batch without any rows, which is refused.
  auto second = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", restaged["batchId"]}});
  ASSERT_TRUE(second.ok) << second.value.dump();
  // The two invoices reported as created are split between two tables, one issued and one
  // received, and both counts stay at one after the second commit.
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM invoices"), 1);
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM received_invoices"), 1);
}

// Prices and quantities have to travel as decimals from the file to the stored row. Each line is
// rounded to cents by itself: 12.345678 x 1.005 = 12.40740639 is stored as 12.41, and its VAT at
// 19% as 2.36. Both the comma and the point are read as decimal separators.
TEST_F(ImportWaveC, LineFiguresReachTheStoredRowsExactly) {
  // Figures as a source writes them: three decimals of a price, six of a
  // quantity, and a price of sixteen digits, more than a double holds.
  struct Line {
    const char* qty;
    const char* price;
    const char* stored;  // quantity|unit_price|vat_rate|subtotal|vat
  } lines[] = {
      {"0.1", "1.005", "0.1|1.005|19|0.10|0.02"},
      {"0,2", "1,005", "0.2|1.005|19|0.20|0.04"},
      {"12,345678", "1.005", "12.345678|1.005|19|12.41|2.36"},
      {"3", "9876543210.123456", "3|9876543210.123456|19|29629629630.37|5629629629.77"},
  };
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Facturi><Factura><Antet><FurnizorCIF>RO12345674</FurnizorCIF>"
      "<ClientNume>Client SRL</ClientNume><ClientCIF>RO1234565</ClientCIF><FacturaNumar>5</FacturaNumar>"
      "<FacturaSerie>EX</FacturaSerie><FacturaData>05.03.2024</FacturaData></Antet><Detalii><Continut>";
  std::string expected;
  int n = 0;
  for (const auto& l : lines) {
    xml += "<Linie><Descriere>Articol " + std::to_string(++n) + "</Descriere><Cantitate>" + l.qty +
           "</Cantitate><Pret>" + l.price + "</Pret><ProcTVA>19</ProcTVA></Linie>";
    // Builds the text the query below should return: the stored form of each line in file order,
    // with a semicolon between two lines but none before the first.
    expected += std::string(expected.empty() ? "" : ";") + l.stored;
  }
  xml += "</Continut></Detalii></Factura></Facturi>";
  const std::string path = write_file(t, "exact.xml", xml);
  auto commit = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", stage("SAGA_XML", path)["batchId"]}});
  ASSERT_TRUE(commit.ok) << commit.value.dump();
  ASSERT_EQ(commit.value["invoices"]["created"], 1) << commit.value.dump();
  // The inner query orders by position so that the joined text follows the lines of the file.
  // Quantity and price are compared as text, which shows a lost or added digit that a numeric
  // comparison could hide.
  EXPECT_EQ(fixture::q_text(t, "SELECT group_concat(quantity || '|' || unit_price || '|' || vat_rate || '|' || "
                               "subtotal_amount || '|' || vat_amount, ';') FROM (SELECT * FROM invoice_line_items "
                               "ORDER BY position)"),
            expected);
  // These are sums of the rounded lines: 0.10 + 0.20 + 12.41 + 29629629630.37 = 29629629643.08,
  // and the VAT 0.02 + 0.04 + 2.36 + 5629629629.77 = 5629629632.19.
  EXPECT_EQ(fixture::q_text(t, "SELECT subtotal_amount || '/' || vat_amount || '/' || total_amount FROM invoices"),
            "29629629643.08/5629629632.19/35259259275.27");
  // The reader's total (unrounded lines summed) is a cent below the invoice's
  // own; the file staged again is still this invoice.
  EXPECT_EQ(fixture::q_text(t, "SELECT total_amount FROM import_staging_invoice"), "35259259275.26");
  const Json again = stage("SAGA_XML", path);
  EXPECT_EQ(again["counts"]["invoices"]["matched"], 1) << again.dump();
}

// Each case breaks one rule: a rate outside the permitted list, a negative quantity, and 19% on an
// invoice dated after the change of 1 August 2025. The rates carry decimals in two cases, yet the
// messages must print them as whole percents: "20,00" gives 20% and "19.00" gives 19%.
TEST_F(ImportWaveC, ExactLinesPassTheInvoiceLineRules) {
  struct Case {
    const char* date;
    const char* qty;
    const char* rate;
    const char* error;  // after "Date invalide: "
  } cases[] = {
      {"05.03.2024", "2", "20,00", "Cotă TVA invalidă: 20%. Valori permise: 0, 5, 9, 11, 19, 21."},
      {"05.03.2024", "-2", "19", "Cantitate negativă pe linia 'Marfa' — pentru corecții folosiți stornarea."},
      {"01.09.2025", "2", "19.00",
       "Cota TVA 19% nu mai este validă pentru facturi emise de la 01.08.2025 (Legea 141/2025) — folosiți 21% sau "
       "11%."},
  };
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Facturi>";
  // Every case gets its own number, R1 to R3, so none can be taken for a duplicate of another and
  // each fails by its own rule.
  int number = 0;
  for (const auto& c : cases)
    xml += std::string("<Factura><Antet><FurnizorCIF>RO12345674</FurnizorCIF><ClientNume>Client SRL</ClientNume>"
                       "<ClientCIF>RO1234565</ClientCIF><FacturaNumar>") +
           std::to_string(++number) + "</FacturaNumar><FacturaSerie>R</FacturaSerie><FacturaData>" + c.date +
           "</FacturaData></Antet><Detalii><Continut><Linie><Descriere>Marfa</Descriere><Cantitate>" + c.qty +
           "</Cantitate><Pret>10</Pret><ProcTVA>" + c.rate + "</ProcTVA></Linie></Continut></Detalii></Factura>";
  xml += "</Facturi>";
  auto commit = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", stage("SAGA_XML", write_file(t, "r.xml", xml))["batchId"]}});
  // Refused invoices do not fail the commit. The call succeeds and reports them in the error count
  // and list, while the invoices table stays empty.
  ASSERT_TRUE(commit.ok) << commit.value.dump();
  EXPECT_EQ(commit.value["invoices"]["errors"], 3) << commit.value.dump();
  const std::string errors = commit.value["errors"].dump();
  for (const auto& c : cases)
    EXPECT_NE(errors.find(std::string(": Date invalide: ") + c.error), std::string::npos) << c.error << "\n" << errors;
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM invoices"), 0);
}

// The cases share one database and build on each other: partners created by the first case are
// found again by the later ones. For each source, the second stage must recognise everything the
// first commit created.
TEST_F(ImportWaveC, RestagedFilesCommitNothingNew) {
  using fixture::make_dbf;
  // The content is a std::string, not a C string, because a DBF table is binary and may contain
  // zero bytes that would cut it short.
  struct Case {
    const char* what;
    const char* source;
    std::string bytes;
  } cases[] = {
      {"SAGA partner table", "SAGA_DBF",
       make_dbf({{"COD_FISCAL", 'C', 14}, {"DENUMIRE", 'C', 30}},
                {{"RO1234565", "Client SRL"}, {"RO10158394", "Furnizor SRL"}})},
      {"SAGA article table with stock", "SAGA_DBF",
       make_dbf({{"COD", 'C', 6}, {"DENUMIRE", 'C', 10}, {"UM", 'C', 4}, {"STOC", 'N', 8}},
                {{"P1", "Surub", "buc", "12.5"}, {"P2", "Piulita", "buc", "3"}})},
      {"WinMentor issued package", "WINMENTOR_TXT",
       "[InfoPachet]\r\nTipdocument=Factura iesire\r\n[ParteneriNoi_C100]\r\nCodFiscal=RO1234565\r\n"
       "Denumire=Client SRL\r\n[ArticoleNoi_P200]\r\nDenumire=Ciment 40kg\r\nProcTVA=19\r\nPretVanzare=32,50\r\n"
       "[Factura_1]\r\nNrDoc=15\r\nSerieCarnet=FV\r\nData=05.03.2024\r\nCodClient=RO1234565\r\n[Items_1]\r\n"
       "Item_2=P200;sac;2,5;32,50\r\nItem_1=P200;sac;10;32,50;Depozit\r\n"},
      {"WinMentor received package", "WINMENTOR_TXT",
       "[InfoPachet]\nTipdocument=Factura intrare\n[ParteneriNoi_F1]\nCodFiscal=RO10158394\nDenumire=Furnizor SRL\n"
       "[ArticoleNoi_S1]\nDenumire=Servicii\nServiciu=DA\nProcTVA=19\n[Factura_1]\nNrDoc=77\nData=06.03.2024\n"
       "CodClient=RO10158394\n[Items_1]\nItem_1=S1;buc;2;10,00\n"},
      {"SAGA XML, an issued invoice without series or date", "SAGA_XML", without_series_or_date()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write_file(t, "source.dat", c.bytes);
    auto first = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", stage(c.source, path)["batchId"]}});
    ASSERT_TRUE(first.ok) << first.value.dump();
    // An empty error list is required before going on: rows refused the first time would create
    // nothing the second time either, and the comparison would prove little.
    ASSERT_TRUE(first.value["errors"].empty()) << first.value.dump();
    // Taken after the first commit, so anything the second one adds to a counted table shows up as
    // a difference.
    const std::string before = live_rows(t);

    const Json again = stage(c.source, path);
    for (const char* kind : {"contacts", "products", "accounts", "invoices"})
      EXPECT_EQ(again["counts"][kind]["new"], 0) << kind << ": " << again.dump();
    auto second = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", again["batchId"]}});
    ASSERT_TRUE(second.ok) << second.value.dump();
    for (const char* kind : {"contacts", "products", "accounts", "invoices"})
      EXPECT_EQ(second.value[kind]["created"], 0) << kind << ": " << second.value.dump();
    EXPECT_EQ(live_rows(t), before);
  }
  // The sum over all cases: two partners; P1, P2, P200 and S1 as products; invoices FV 15 and 0007
  // with 2 + 1 lines; received invoices 77 and 7; and an opening stock row each for P1 and P2. The
  // lines of the SAGA XML file add no products.
  EXPECT_EQ(live_rows(t), "2 contacts, 4 products, 2 invoices, 3 lines, 2 received, 2 stock rows");
}

TEST_F(ImportWaveC, SameNumberOnAnotherDayIsRefusedNotMatched) {
  ASSERT_TRUE(t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", stage("SAGA_XML", write_file(t, "a.xml", kInvoicesXml))["batchId"]}}).ok);
  std::string other = kInvoicesXml;
  // Changes the first match only, the date of the issued invoice, and the new date has the same
  // ten characters. The received invoice is untouched, so it is matched as before and just one row
  // goes to review.
  other.replace(other.find("05.03.2024"), 10, "09.03.2024");
  const Json staged = stage("SAGA_XML", write_file(t, "b.xml", other));
  EXPECT_EQ(staged["counts"]["invoices"]["review"], 1) << staged.dump();
  auto r = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", staged["batchId"]}});
  ASSERT_TRUE(r.ok) << r.value.dump();
  // A row in review is not created on commit: it comes back as an error naming the existing
  // invoice, and the commit itself still succeeds.
  EXPECT_EQ(r.value["invoices"]["errors"], 1);
  EXPECT_EQ(r.value["invoices"]["created"], 0);
  EXPECT_NE(r.value["errors"].dump().find("Există deja factura FCT0042 cu altă dată sau alt total."), std::string::npos)
      << r.value.dump();
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM invoices"), 1);
}

// An imported draft may already have been sent to ANAF by the program it came from, so submitting
// it without a confirmation is refused, even in test mode.
TEST_F(ImportWaveC, ImportedDraftAsksBeforeAnafSubmission) {
  const Json staged = stage("SAGA_XML", write_file(t, "f.xml", kInvoicesXml));
  ASSERT_TRUE(t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", staged["batchId"]}}).ok);
  // The file holds two invoices, but the received one is kept in another table, so this query has
  // a single row to return.
  const std::string id = fixture::q_text(t, "SELECT id FROM invoices");
  auto r = t.call("anaf_submit_invoice", {{"companyId", company}, {"invoiceId", id}, {"testMode", true}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value.dump(), fixture::validation("Factura a fost importată din alt program și poate fi deja "
                                                "transmisă la ANAF. Confirmați că nu a fost transmisă."));
}

// Ten threads commit the same batch and one must win. If the check of the batch status and its
// change could be split by another commit, two calls might succeed or the rows might be created
// twice.
TEST_F(ImportWaveC, ParallelCommitsCreateOnce) {
  const Json staged = stage("SAGA_XML", write_file(t, "f.xml", kInvoicesXml));
  const std::string batch = staged["batchId"];
  std::vector<std::thread> threads;
  // The counter is atomic because the threads add to it at the same time. It is read after every
  // thread is joined, so the value is final.
  std::atomic<int> ok{0};
  for (int i = 0; i < 10; ++i)
    threads.emplace_back([&] {
      if (t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", batch}}).ok) ++ok;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok.load(), 1);
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM invoices"), 1);
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM received_invoices"), 1);
}

// Covers stages refused for their source, their file list or their files, then checks that none of
// them left a batch behind. An empty but well-formed file behaves differently: it is staged, and
// refused at commit.
TEST_F(ImportWaveC, RefusalsStoreNothing) {
  struct Case {
    std::string source;
    Json paths;
    std::string expected;
  } cases[] = {
      {" SAGA_XML", Json::array({"/x"}), fixture::validation("Sursă de import necunoscută:  SAGA_XML")},
      {"SAGA_XML", Json::array(), fixture::validation("Alegeți cel puțin un fișier de importat.")},
      {"SAGA_XML", Json::array({"/dev/zero"}),
       fixture::validation("Fișierul nu poate fi importat: /dev/zero (doar fișiere obișnuite, cel mult 256 MiB).")},
      {"SAGA_DBF", Json::array({"/dev/zero"}),
       fixture::validation("Fișierul nu poate fi importat: /dev/zero (doar fișiere obișnuite, cel mult 256 MiB).")},
  };
  for (const auto& c : cases) {
    auto r = t.call("import_wave_c_stage", {{"companyId", company}, {"source", c.source}, {"filePaths", c.paths}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value.dump(), c.expected);
  }
  // A sparse file of 300 MiB: refused by its size, before any of it is read,
  // by the stage and by the column step alike.
  const std::string big = write_file(t, "mare.dbf", "x");
  // Extending the file this way sets its length without writing the data, so the test gets a file
  // over the 256 MiB limit at little cost.
  std::filesystem::resize_file(big, 300ull * 1024 * 1024);
  const std::string too_big =
      fixture::validation("Fișierul nu poate fi importat: " + big + " (doar fișiere obișnuite, cel mult 256 MiB).");
  for (const char* command : {"import_wave_c_stage", "import_wave_c_detect_columns"}) {
    SCOPED_TRACE(command);
    const std::uint64_t read_before = bytes_read_so_far();
    auto r = t.call(command, {{"companyId", company}, {"source", "SAGA_DBF"}, {"filePaths", Json::array({big})}});
    // The counter includes whatever else the process reads during the call, so the bound leaves
    // room for that. At 16 MiB it is still far below the 300 MiB that reading the file would add.
    EXPECT_LT(bytes_read_so_far() - read_before, 16u * 1024 * 1024);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value.dump(), too_big);
  }
  auto bad = t.call("import_wave_c_stage", {{"companyId", company}, {"source", "SAGA_XML"},
                                            {"filePaths", Json::array({write_file(t, "b.xml", "<Factura><a></Factura>")})}});
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.value.dump().find("XML parse error: "), std::string::npos) << bad.value.dump();
  // Has to be checked before the next stage, which succeeds and does create a batch.
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM import_batch"), 0);

  const Json empty = stage("SAGA_XML", write_file(t, "e.xml", "<x/>"));
  auto commit = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", empty["batchId"]}});
  EXPECT_EQ(commit.value.dump(), fixture::validation("Lotul nu conține înregistrări de importat."));
}

// The stock figure of an article becomes a receipt in the stock ledger. The table has no price
// column, so the receipt is entered at a unit cost of 0.00, no STOCK journal is posted, and a
// warning names the article.
TEST_F(ImportWaveC, ProductStockEntersAsOpeningReceipt) {
  // A SAGA article table written byte by byte: COD, DENUMIRE, UM, STOC.
  const std::string h = fixture::make_dbf({{"COD", 'C', 6}, {"DENUMIRE", 'C', 10}, {"UM", 'C', 4}, {"STOC", 'N', 8}},
                                          {{"P1", "Surub", "buc", "    12.5"}});
  const Json staged = stage("SAGA_DBF", write_file(t, "art.dbf", h));
  auto commit = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", staged["batchId"]}});
  ASSERT_TRUE(commit.ok) << commit.value.dump();
  EXPECT_EQ(commit.value["products"]["created"], 1);
  // Quantities are stored with six decimals, so the blank-padded 12.5 of the file reads 12.500000.
  EXPECT_EQ(fixture::q_text(t, "SELECT qty || '@' || unit_cost FROM stock_ledger"), "12.500000@0.00");
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'STOCK'"), 0);
  EXPECT_EQ(fixture::q_text(t, "SELECT stock_qty FROM products"), "12.500000");
  ASSERT_EQ(commit.value["warnings"].size(), 1u);
  EXPECT_NE(commit.value["warnings"][0].get<std::string>().find("Surub"), std::string::npos);

  // The product's figure is the stock engine's to keep: the next movement sets it from the card.
  auto issue = t.call("record_stock_issue",
                      {{"input",
                        {{"companyId", company},
                         {"productId", fixture::q_text(t, "SELECT id FROM products")},
                         {"entryDate", fixture::q_text(t, "SELECT entry_date FROM stock_ledger")},
                         {"qty", "2.5"},
                         {"gestiuneId", fixture::q_text(t, "SELECT gestiune_id FROM stock_ledger")}}}});
  ASSERT_TRUE(issue.ok) << issue.value.dump();
  EXPECT_EQ(fixture::q_text(t, "SELECT stock_qty FROM products"), "10.000000");
}

// SAGA keeps its suppliers in a table of their own (FURNIZ.DBF) beside its
// clients (CLIENTI.DBF), and gives every partner its analytic account: 401 a
// supplier's, 4111 a client's (the chart of accounts, OMFP 1802/2014). A code
// written with "RO" is a VAT payer's (Cod fiscal art. 316(8)): the partner is
// stored as one typed on the partners page, "RO" and the digits, VAT payer.
TEST_F(ImportWaveC, SagaPartnerTablesSayWhoIsASupplierAndWhoPaysVat) {
  using fixture::make_dbf;
  const std::vector<fixture::DbfColumn> cols = {{"COD_FISCAL", 'C', 14}, {"DENUMIRE", 'C', 30}};
  const std::vector<fixture::DbfColumn> with_account = {{"COD_FISCAL", 'C', 14}, {"DENUMIRE", 'C', 30},
                                                        {"ANALITIC", 'C', 16}};
  // The file name is part of the input: FURNIZ or furnizori marks suppliers and CLIENTI marks
  // clients, while in a table named Parteneri the account decides. For example, code 10237587 with
  // account 401.00007 is stored as SUPPLIER|10237587|0.
  struct Case {
    const char* what;
    std::string file, bytes, name, stored;  // stored: type|code|VAT payer
  } cases[] = {
      {"the suppliers' table, a VAT payer", "FURNIZ.DBF", make_dbf(cols, {{"RO1234565", "Lemnul Verde SA"}}),
       "Lemnul Verde SA", "SUPPLIER|RO1234565|1"},
      {"a suppliers' table by its longer name, no VAT", "furnizori.dbf",
       make_dbf(cols, {{"10079207", "Lemnarie Vest SRL"}}), "Lemnarie Vest SRL", "SUPPLIER|10079207|0"},
      {"the clients' table, \"ro\" and a blank", "CLIENTI.DBF", make_dbf(cols, {{"ro 18547290", "Matasuri SRL"}}),
       "Matasuri SRL", "CUSTOMER|RO18547290|1"},
      {"a partners' table, a supplier's account", "Parteneri.dbf",
       make_dbf(with_account, {{"10237587", "Ultima SRL", "401.00007"}}), "Ultima SRL", "SUPPLIER|10237587|0"},
      {"a partners' table, a client's account", "Parteneri.dbf",
       make_dbf(with_account, {{"RO10000016", "Client Bun SRL", "4111.00001"}}), "Client Bun SRL",
       "CUSTOMER|RO10000016|1"},
  };
  // The contacts of earlier cases stay in the database, so each case uses a code and a name of its
  // own. That is why one contact is created every time and why the query can select it by name.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const Json staged = stage("SAGA_DBF", write_file(t, k.file, k.bytes));
    auto commit = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", staged["batchId"]}});
    ASSERT_TRUE(commit.ok) << commit.value.dump();
    EXPECT_EQ(commit.value["contacts"]["created"], 1) << commit.value.dump();
    EXPECT_EQ(fixture::q_text(t, "SELECT contact_type || '|' || cui || '|' || vat_payer FROM contacts WHERE legal_name = '" +
                                     k.name + "'"),
              k.stored);
  }
}

// Three kinds of awkward rows: one held for review at staging, one refused at commit with a
// readable reason, and one accepted with values filled in for what the file lacks.
TEST_F(ImportWaveC, RowsTheImportCannotTakeSayWhy) {
  using fixture::make_dbf;
  // A fiscal code of zeros is no code: the row waits for review.
  stage("SAGA_DBF", write_file(t, "p.dbf", make_dbf({{"COD_FISCAL", 'C', 14}, {"DENUMIRE", 'C', 30}},
                                                     {{"0000", "Zero SRL"}})));
  EXPECT_EQ(fixture::q_text(t, "SELECT resolution || '|' || error FROM import_staging_contact"),
            "REVIEW|codul fiscal nu este valid (cifra de control nu corespunde)");

  // Two articles of one code under two barcodes: the second is refused by the product rules.
  const Json staged = stage(
      "SAGA_DBF", write_file(t, "a.dbf", make_dbf({{"COD", 'C', 6}, {"DENUMIRE", 'C', 10}, {"COD_BARE", 'C', 13}},
                                                  {{"P1", "Surub", "5940000000011"}, {"P1", "Surub 2", "5940000000028"}})));
  auto commit = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", staged["batchId"]}});
  ASSERT_TRUE(commit.ok) << commit.value.dump();
  // The first article is kept although the second is refused, so one bad row does not undo the
  // others of its batch.
  EXPECT_EQ(commit.value["products"]["created"], 1);
  // The report names the row as the file does, never by the staged row's id.
  EXPECT_EQ(commit.value["errors"], Json::array({"Produsul Surub 2 (cod P1): Date invalide: Există deja un produs cu "
                                                 "codul 'P1' pentru această companie."}));

  // An issued invoice without series or date: the import's series, the first
  // day of 2000, and the number as the source printed it.
  const std::string xml = without_series_or_date();
  ASSERT_TRUE(t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", stage("SAGA_XML", write_file(t, "f.xml", xml))["batchId"]}}).ok);
  // The number keeps its leading zeros and gets no series in front. The join also shows that the
  // import wrote an event for the draft.
  EXPECT_EQ(fixture::q_text(t, "SELECT full_number || '|' || issue_date || '|' || message FROM invoices JOIN "
                               "invoice_events e ON e.invoice_id = invoices.id"),
            "0007|2000-01-01|Factură importată ca ciornă");
}

// ---- SmartBill's stock list, fetched from the local fake ----------------------------

namespace {

// The app is held by pointer so that it can be built after the credential store and the
// environment variables are in place. The fake server is an ordinary member, already constructed
// when SetUp asks for its address.
struct ImportSmartbill : ::testing::Test {
  std::shared_ptr<platform::RecordingCredentialStore> creds = std::make_shared<platform::RecordingCredentialStore>();
  fakes::FakeSmartbill fake;
  std::unique_ptr<TestApp> t;
  std::string co;
  void SetUp() override {
    platform::set_credential_store(creds);
    setenv("TAVORIN_SMARTBILL_BASE_URL", fake.base().c_str(), 1);
    // A short limit, so that the case in which the fake stalls ends after about a second and a
    // half.
    setenv("TAVORIN_SMARTBILL_TIMEOUT_MS", "1500", 1);
    t = std::make_unique<TestApp>();
    t->sign_in("admin");
    co = t->add_company("RO18547290", "Alfa Software SRL");
  }
  void TearDown() override {
    // The app goes first, while the variables and the credential store it was set up with are
    // still there. Both are then cleared, because they belong to the process and would carry over
    // to later tests.
    t.reset();
    unsetenv("TAVORIN_SMARTBILL_BASE_URL");
    unsetenv("TAVORIN_SMARTBILL_TIMEOUT_MS");
    platform::set_credential_store(nullptr);
  }
  // Returns the whole reply without checking it, since most calls here are meant to fail. The file
  // list is empty because the data comes over HTTP; for this source that is accepted, while
  // SAGA_XML refuses it.
  cmd::Reply stage() {
    return t->call("import_wave_c_stage",
                   {{"companyId", co}, {"source", "SMARTBILL_REST"}, {"filePaths", Json::array()}});
  }
};

}  // namespace

// The steps depend on their order: first no credentials, then a stage that works, then the
// server's failures, and last a rejected token. Each failure must give its own message in
// Romanian.
TEST_F(ImportSmartbill, StockListIsStagedAndFailuresSpeakRomanian) {
  auto none = stage();
  EXPECT_EQ(compact(none.value), fixture::validation("Credențialele SmartBill nu sunt configurate. Mergeți la Setări → "
                                                     "Integrări SmartBill."));
  ASSERT_TRUE(t->call("set_smartbill_credentials", {{"companyId", co}, {"user", "ana@firma.ro"}, {"token", "tok"}}).ok);
  fake.set_account("ana@firma.ro", "tok");
  fake.set_stocks(R"({"list":[{"warehouse":{"warehouseName":"D1"},"products":[{"productName":"Surub","productCode":"P1","measuringUnit":"buc","quantity":12.5}]}]})");
  auto ok = stage();
  ASSERT_TRUE(ok.ok) << compact(ok.value);
  EXPECT_EQ(ok.value["counts"]["products"]["new"], 1);
  const auto reqs = fake.requests();
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ(reqs.back().path, "/SBORO/api/stocks");

  struct Case {
    fakes::FakeSmartbill::Mode mode;
    const char* starts;
  } cases[] = {
      {fakes::FakeSmartbill::Mode::ServerError, "SmartBill a răspuns cu eroarea 500"},
      {fakes::FakeSmartbill::Mode::NotJson, "Răspunsul SmartBill nu este JSON"},
      {fakes::FakeSmartbill::Mode::Stall, "SmartBill nu a răspuns în timp util"},
  };
  for (const auto& c : cases) {
    fake.set_mode(c.mode);
    auto r = stage();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(compact(r.value).find(c.starts), std::string::npos) << compact(r.value);
  }
  // The last case left the fake stalling. It has to answer normally again, or the timeout would
  // hide the refused login. The fake now expects the token "other" while the app still sends the
  // stored "tok".
  fake.set_mode(fakes::FakeSmartbill::Mode::Issue);
  fake.set_account("ana@firma.ro", "other");
  EXPECT_NE(compact(stage().value).find("SmartBill a refuzat autentificarea"), std::string::npos);
  // One batch remains, from the single stage that succeeded; the failed ones stored none.
  EXPECT_EQ(fixture::q_int(*t, "SELECT COUNT(*) FROM import_batch"), 1);
}

TEST_F(ImportWaveC, ABatchIsOnlyItsCompanys) {
  // This company's code is the other party in the sample file, so both invoices concern it as
  // well. The refusal below must come from who owns the batch, not from invoices that are foreign
  // to the caller.
  const std::string other = t.add_company("RO1234565", "Alta Firma SRL");
  const Json staged = stage("SAGA_XML", write_file(t, "f.xml", kInvoicesXml));
  const std::string batch = staged["batchId"];
  // The other company's page: the batch is not found, nothing is shown or written.
  for (const char* command : {"import_wave_c_preview", "import_wave_c_commit"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(t.call_text(command, {{"companyId", other}, {"batchId", batch}}), fixture::kNotFound);
  }
  // An unknown batch gets the same answer as another company's batch, so the reply does not reveal
  // that the batch exists.
  EXPECT_EQ(t.call_text("import_wave_c_preview", {{"companyId", company}, {"batchId", "no-such-batch"}}),
            fixture::kNotFound);
  EXPECT_EQ(live_rows(t), "0 contacts, 0 products, 0 invoices, 0 lines, 0 received, 0 stock rows");
  // The refused commit must not use up the batch: it stays PARSED, and its own company can commit
  // it further down.
  EXPECT_EQ(fixture::q_text(t, "SELECT status FROM import_batch"), "PARSED");
  // Without the company the command layer refuses the call.
  EXPECT_FALSE(t.call("import_wave_c_commit", {{"batchId", batch}}).ok);

  // Its own company previews and commits it.
  auto preview = t.call("import_wave_c_preview", {{"companyId", company}, {"batchId", batch}});
  ASSERT_TRUE(preview.ok) << preview.value.dump();
  EXPECT_EQ(preview.value["sampleInvoices"].size(), 2u);
  auto commit = t.call("import_wave_c_commit", {{"companyId", company}, {"batchId", batch}});
  ASSERT_TRUE(commit.ok) << commit.value.dump();
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM invoices WHERE company_id = '" + other + "'"), 0);
  // One and not two, because the second invoice of the file is a received one and is stored in its
  // own table.
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM invoices WHERE company_id = '" + company + "'"), 1);
}
