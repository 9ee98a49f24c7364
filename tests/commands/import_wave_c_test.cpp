// The import from other programs along the whole road: a file staged into a
// batch, previewed and committed once, with the rows it creates.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "fakes/smartbill_fake.h"
#include "platform/credentials.h"
#include "support/app_fixture.h"

using namespace tavorin;
using fixture::TestApp;

namespace {

std::string write_file(TestApp& t, const std::string& name, const std::string& bytes) {
  const auto p = t.dir() / name;
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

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

class ImportWaveC : public ::testing::Test {
 protected:
  void SetUp() override {
    t.sign_in("admin");
    company = t.add_company("RO12345674", "Firma Mea SRL");
  }
  Json stage(const std::string& source, const std::string& path) {
    auto r = t.call("import_wave_c_stage",
                    {{"companyId", company}, {"source", source}, {"filePaths", Json::array({path})}});
    EXPECT_TRUE(r.ok) << r.value.dump();
    return r.value;
  }
  TestApp t;
  std::string company;
};

}  // namespace

TEST_F(ImportWaveC, SagaXmlStagesPreviewsAndCommitsOnce) {
  const std::string path = write_file(t, "facturi.xml", kInvoicesXml);
  const Json staged = stage("saga_xml", path);
  const std::string batch = staged["batchId"];
  EXPECT_EQ(staged["counts"]["invoices"]["new"], 2);
  EXPECT_EQ(staged["counts"]["contacts"]["new"], 1) << "the client and the supplier share one fiscal code";

  auto preview = t.call("import_wave_c_preview", {{"batchId", batch}});
  ASSERT_TRUE(preview.ok);
  EXPECT_EQ(preview.value["sampleInvoices"].size(), 2u);
  EXPECT_EQ(fixture::q_text(t, "SELECT status FROM import_batch WHERE id = '" + batch + "'"), "PARSED");

  auto commit = t.call("import_wave_c_commit", {{"batchId", batch}});
  ASSERT_TRUE(commit.ok) << commit.value.dump();
  EXPECT_EQ(commit.value["invoices"]["created"], 2) << commit.value.dump();
  EXPECT_EQ(fixture::q_text(t, "SELECT status FROM import_batch WHERE id = '" + batch + "'"), "COMMITTED");
  EXPECT_EQ(fixture::q_text(t, "SELECT full_number || '|' || issue_date || '|' || total_amount || '|' || status FROM "
                               "invoices WHERE imported_batch_id = '" + batch + "'"),
            "FCT-0042|2024-03-05|24.99|DRAFT");
  EXPECT_EQ(fixture::q_text(t, "SELECT net_amount || '/' || vat_amount || '/' || total_amount FROM received_invoices"),
            "20.00/3.80/23.80");
  EXPECT_GE(fixture::q_int(t, "SELECT last_invoice_number FROM companies WHERE id = '" + company + "'"), 42);

  auto again = t.call("import_wave_c_commit", {{"batchId", batch}});
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.value.dump(), R"({"kind":"Conflict","message":"Conflict: Lotul de import a fost deja importat."})");

  // The same file staged again finds everything it created.
  const Json restaged = stage("SAGA_XML", path);
  EXPECT_EQ(restaged["counts"]["invoices"]["matched"], 2) << restaged.dump();
  EXPECT_EQ(restaged["counts"]["contacts"]["matched"], 1) << restaged.dump();
  auto second = t.call("import_wave_c_commit", {{"batchId", restaged["batchId"]}});
  ASSERT_TRUE(second.ok) << second.value.dump();
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM invoices"), 1);
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM received_invoices"), 1);
}

TEST_F(ImportWaveC, SameNumberOnAnotherDayIsRefusedNotMatched) {
  ASSERT_TRUE(t.call("import_wave_c_commit", {{"batchId", stage("SAGA_XML", write_file(t, "a.xml", kInvoicesXml))["batchId"]}}).ok);
  std::string other = kInvoicesXml;
  other.replace(other.find("05.03.2024"), 10, "09.03.2024");
  const Json staged = stage("SAGA_XML", write_file(t, "b.xml", other));
  EXPECT_EQ(staged["counts"]["invoices"]["review"], 1) << staged.dump();
  auto r = t.call("import_wave_c_commit", {{"batchId", staged["batchId"]}});
  ASSERT_TRUE(r.ok) << r.value.dump();
  EXPECT_EQ(r.value["invoices"]["errors"], 1);
  EXPECT_EQ(r.value["invoices"]["created"], 0);
  EXPECT_NE(r.value["errors"].dump().find("Există deja factura FCT-0042 cu altă dată sau alt total."), std::string::npos)
      << r.value.dump();
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM invoices"), 1);
}

TEST_F(ImportWaveC, ImportedDraftAsksBeforeAnafSubmission) {
  const Json staged = stage("SAGA_XML", write_file(t, "f.xml", kInvoicesXml));
  ASSERT_TRUE(t.call("import_wave_c_commit", {{"batchId", staged["batchId"]}}).ok);
  const std::string id = fixture::q_text(t, "SELECT id FROM invoices");
  auto r = t.call("anaf_submit_invoice", {{"companyId", company}, {"invoiceId", id}, {"testMode", true}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value.dump(), fixture::validation("Factura a fost importată din alt program și poate fi deja "
                                                "transmisă la ANAF. Confirmați că nu a fost transmisă."));
}

TEST_F(ImportWaveC, ParallelCommitsCreateOnce) {
  const Json staged = stage("SAGA_XML", write_file(t, "f.xml", kInvoicesXml));
  const std::string batch = staged["batchId"];
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 10; ++i)
    threads.emplace_back([&] {
      if (t.call("import_wave_c_commit", {{"batchId", batch}}).ok) ++ok;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok.load(), 1);
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM invoices"), 1);
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM received_invoices"), 1);
}

TEST_F(ImportWaveC, RefusalsStoreNothing) {
  struct Case {
    std::string source;
    Json paths;
    std::string expected;
  } cases[] = {
      {" SAGA_XML", Json::array({"/x"}), fixture::validation("Unknown import source:  SAGA_XML")},
      {"SAGA_XML", Json::array(), fixture::validation("At least one file path is required")},
      {"SAGA_XML", Json::array({"/dev/zero"}),
       fixture::validation("Fișierul nu poate fi importat: /dev/zero (doar fișiere obișnuite, cel mult 256 MiB).")},
  };
  for (const auto& c : cases) {
    auto r = t.call("import_wave_c_stage", {{"companyId", company}, {"source", c.source}, {"filePaths", c.paths}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value.dump(), c.expected);
  }
  auto bad = t.call("import_wave_c_stage", {{"companyId", company}, {"source", "SAGA_XML"},
                                            {"filePaths", Json::array({write_file(t, "b.xml", "<Factura><a></Factura>")})}});
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.value.dump().find("XML parse error: "), std::string::npos) << bad.value.dump();
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM import_batch"), 0);

  const Json empty = stage("SAGA_XML", write_file(t, "e.xml", "<x/>"));
  auto commit = t.call("import_wave_c_commit", {{"batchId", empty["batchId"]}});
  EXPECT_EQ(commit.value.dump(), fixture::validation("Lotul nu conține înregistrări de importat."));
}

TEST_F(ImportWaveC, ProductStockEntersAsOpeningReceipt) {
  // A SAGA article table written byte by byte: COD, DENUMIRE, UM, STOC.
  auto field = [](const std::string& name, char type, unsigned char len) {
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    d[16] = static_cast<char>(len);
    return d;
  };
  std::string h(32, '\0');
  h[0] = 0x03;
  h[4] = 1;                              // one record
  h[8] = static_cast<char>(32 + 4 * 32 + 1);  // header length
  h[10] = static_cast<char>(1 + 6 + 10 + 4 + 8);
  h += field("COD", 'C', 6) + field("DENUMIRE", 'C', 10) + field("UM", 'C', 4) + field("STOC", 'N', 8);
  h += '\x0D';
  h += std::string(" P1    Surub     buc     12.5") + '\x1A';
  const Json staged = stage("SAGA_DBF", write_file(t, "art.dbf", h));
  auto commit = t.call("import_wave_c_commit", {{"batchId", staged["batchId"]}});
  ASSERT_TRUE(commit.ok) << commit.value.dump();
  EXPECT_EQ(commit.value["products"]["created"], 1);
  EXPECT_EQ(fixture::q_text(t, "SELECT qty || '@' || unit_cost FROM stock_ledger"), "12.500000@0.00");
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'STOCK'"), 0);
  EXPECT_EQ(fixture::q_text(t, "SELECT stock_qty FROM products"), "12.500000");
  ASSERT_EQ(commit.value["warnings"].size(), 1u);
  EXPECT_NE(commit.value["warnings"][0].get<std::string>().find("Surub"), std::string::npos);
}

// ---- SmartBill's stock list, fetched from the local fake ----------------------------

namespace {

struct ImportSmartbill : ::testing::Test {
  std::shared_ptr<platform::RecordingCredentialStore> creds = std::make_shared<platform::RecordingCredentialStore>();
  fakes::FakeSmartbill fake;
  std::unique_ptr<TestApp> t;
  std::string co;
  void SetUp() override {
    platform::set_credential_store(creds);
    setenv("TAVORIN_SMARTBILL_BASE_URL", fake.base().c_str(), 1);
    setenv("TAVORIN_SMARTBILL_TIMEOUT_MS", "1500", 1);
    t = std::make_unique<TestApp>();
    t->sign_in("admin");
    co = t->add_company("RO18547290", "Alfa Software SRL");
  }
  void TearDown() override {
    t.reset();
    unsetenv("TAVORIN_SMARTBILL_BASE_URL");
    unsetenv("TAVORIN_SMARTBILL_TIMEOUT_MS");
    platform::set_credential_store(nullptr);
  }
  cmd::Reply stage() {
    return t->call("import_wave_c_stage",
                   {{"companyId", co}, {"source", "SMARTBILL_REST"}, {"filePaths", Json::array()}});
  }
};

}  // namespace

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
  fake.set_mode(fakes::FakeSmartbill::Mode::Issue);
  fake.set_account("ana@firma.ro", "other");
  EXPECT_NE(compact(stage().value).find("SmartBill a refuzat autentificarea"), std::string::npos);
  EXPECT_EQ(fixture::q_int(*t, "SELECT COUNT(*) FROM import_batch"), 1);
}
