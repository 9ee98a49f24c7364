// The program killed in the middle of an import's commit (after its first invoice, and just
// before the commit itself): after the restart nothing of the batch is live (no invoice,
// received invoice or partner of it) and the batch is still PARSED, so committing it again
// creates everything once. One kill per point; TAVORIN_CRASH_ROUNDS asks for more.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/app_fixture.h"
#include "support/crash_reads.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::one_text;
using tavorin::fixture::Serve;

namespace {

// The batch holds three invoices around one company, RO12345674, which must be the code
// stage_for_a_new_company registers. It is the supplier on 0042 and 0043, so those become issued
// invoices, and the client on 7, which becomes a received one. RO1234565 stands on the other side
// of all three.
const char* kInvoicesXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Facturi>"
    "<Factura><Antet><FurnizorCIF>RO12345674</FurnizorCIF><ClientNume>Client SRL</ClientNume>"
    "<ClientCIF>RO1234565</ClientCIF><FacturaNumar>0042</FacturaNumar><FacturaSerie>FCT</FacturaSerie>"
    "<FacturaData>05.03.2024</FacturaData></Antet><Detalii><Continut><Linie><Descriere>Marfa</Descriere>"
    "<Cantitate>2</Cantitate><Pret>10,50</Pret><ProcTVA>19</ProcTVA></Linie></Continut></Detalii></Factura>"
    "<Factura><Antet><FurnizorCIF>RO12345674</FurnizorCIF><ClientNume>Client SRL</ClientNume>"
    "<ClientCIF>RO1234565</ClientCIF><FacturaNumar>0043</FacturaNumar><FacturaSerie>FCT</FacturaSerie>"
    "<FacturaData>06.03.2024</FacturaData></Antet><Detalii><Continut><Linie><Descriere>Marfa</Descriere>"
    "<Cantitate>1</Cantitate><Pret>100</Pret><ProcTVA>19</ProcTVA></Linie></Continut></Detalii></Factura>"
    "<Factura><Antet><FurnizorCIF>RO1234565</FurnizorCIF><FurnizorNume>Furnizor SRL</FurnizorNume>"
    "<ClientCIF>RO12345674</ClientCIF><FacturaNumar>7</FacturaNumar><FacturaData>06.03.2024</FacturaData></Antet>"
    "<Detalii><Continut><Linie><Descriere>Servicii</Descriere><Cantitate>2</Cantitate><Pret>10</Pret>"
    "<ProcTVA>19</ProcTVA></Linie></Continut></Detalii></Factura></Facturi>";

// Signs in to the running program, makes the company and stages the package
// for it: the company's id and the staged batch's (left empty on a failure).
void stage_for_a_new_company(Serve& s, const std::filesystem::path& file, std::string& company, std::string& batch) {
  // A failed ASSERT returns from this helper only, not from the test that called it, so each
  // caller has to check the batch id before going on.
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto co = s.post("/ipc/create_company",
                   R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
  ASSERT_EQ(co.first, 200) << co.second;
  company = Json::parse(co.second)["id"];
  const Json stage = {{"companyId", company}, {"source", "SAGA_XML"}, {"filePaths", Json::array({file.string()})}};
  auto staged = s.post("/ipc/import_wave_c_stage", stage.dump());
  ASSERT_EQ(staged.first, 200) << staged.second;
  // Assigned last, so a batch id that is not empty means that sign-in, company and staging all
  // succeeded.
  batch = Json::parse(staged.second)["batchId"];
}

}  // namespace

// One staged batch serves every kill: each round can start only because the one before left it
// uncommitted.
TEST(ImportCrash, AKilledCommitLeavesNothingOfTheBatchAndItCommitsOnceAfter) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db = data / "data.db";
  const auto file = dir.path() / "facturi.xml";
  std::ofstream(file, std::ios::binary) << kInvoicesXml;
  std::string company, batch;
  {
    // The block destroys this Serve before the loop starts another on the same data folder.
    Serve s(data, {"--test-hooks"});
    stage_for_a_new_company(s, file, company, batch);
    ASSERT_FALSE(batch.empty());
  }
  const std::string commit = Json({{"companyId", company}, {"batchId", batch}}).dump();
  // Three counts joined into one text, so a single comparison covers them. Received invoices and
  // partners are counted by company rather than by batch, which is enough because the company is
  // new and has nothing but this import.
  const std::string live =
      "SELECT (SELECT COUNT(*) FROM invoices WHERE imported_batch_id = '" + batch + "') || '|' || "
      "(SELECT COUNT(*) FROM received_invoices WHERE company_id = '" + company + "') || '|' || "
      "(SELECT COUNT(*) FROM contacts WHERE company_id = '" + company + "')";
  for (const char* point : {"import.commit.invoices", "import.commit.before_commit"}) {
    for (int round = 0; round < tavorin::fixture::crash_rounds(); ++round) {
      SCOPED_TRACE(point);
      // Each round's start on the same folder is also the restart after the previous round's kill.
      Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0) << s.first_line;
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      // Asked for before the commit is posted; otherwise the commit could run past the point
      // before the pause is set.
      ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point + R"("})").first, 200);
      // The request stays unanswered while the commit is held, so it needs its own thread. Its
      // reply is ignored, since the process dies under it.
      std::thread killed([&] { s.post("/ipc/import_wave_c_commit", commit, std::chrono::seconds(30)); });
      auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point + R"(","timeoutMs":20000})");
      // EXPECT and not ASSERT: an early return here would destroy a thread still joinable, which
      // ends the whole test program through std::terminate.
      EXPECT_EQ(reached.second, std::string(R"({"name":")") + point + R"(","reached":true})");
      // SIGKILL can't be handled, so the program gets no chance to roll back or close its
      // database.
      kill(s.pid, SIGKILL);
      // Waits until the process is gone before the file is read; the negative signal number tells
      // this death from an ordinary exit.
      EXPECT_EQ(s.wait_exit(), -SIGKILL);
      killed.join();

      EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
      EXPECT_EQ(one_text(db, live), "0|0|0");
      EXPECT_EQ(one_text(db, "SELECT status FROM import_batch WHERE id = '" + batch + "'"), "PARSED");
    }
  }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto done = s.post("/ipc/import_wave_c_commit", commit);
  ASSERT_EQ(done.first, 200) << done.second;
  // 0042 and 0043 give 2, invoice 7 gives 1, and RO1234565 is one partner although it appears in
  // all three.
  EXPECT_EQ(one_text(db, live), "2|1|1");  // the client and the supplier share one fiscal code
  EXPECT_EQ(one_text(db, "SELECT status FROM import_batch WHERE id = '" + batch + "'"), "COMMITTED");
  EXPECT_EQ(s.post("/ipc/import_wave_c_commit", commit).first == 200, false) << "a batch commits once";
}

// The program killed after the import's invoices were committed and before
// their search rows' own transaction: at that moment a search finds them all
// the same (it reads every invoice while the batch is named as wanting its
// search rows); after the restart the search rows are made and the search
// finds them through the search table.
TEST(ImportCrash, AKillBeforeTheSearchRowsIsMendedWhenTheBooksOpen) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db = data / "data.db";
  const auto file = dir.path() / "facturi.xml";
  std::ofstream(file, std::ios::binary) << kInvoicesXml;
  const std::string point = "import.commit.before_search_rows";
  std::string company;
  // Joins the numbers found in the order of the page, each followed by a semicolon, so a
  // comparison checks the order as well as the set. The company is captured by reference because
  // its id is filled in only later, by the staging.
  auto search = [&](Serve& s, const std::string& text) {
    const Json q = {{"filter", {{"companyId", company}, {"query", text}}}};
    auto r = s.post("/ipc/list_invoices", q.dump());
    EXPECT_EQ(r.first, 200) << r.second;
    const Json page = Json::parse(r.second);
    std::string numbers;
    for (const auto& inv : page["items"]) numbers += inv["fullNumber"].get<std::string>() + ";";
    return numbers;
  };
  {
    Serve s(data, {"--test-hooks"});
    std::string batch;
    stage_for_a_new_company(s, file, company, batch);
    ASSERT_FALSE(batch.empty());
    const std::string commit = Json({{"companyId", company}, {"batchId", batch}}).dump();
    ASSERT_EQ(s.post("/test/pause", R"({"name":")" + point + R"("})").first, 200);
    std::thread killed([&] { s.post("/ipc/import_wave_c_commit", commit, std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":")" + point + R"(","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":")" + point + R"(","reached":true})");
    // Read through a separate connection from the test's process, which sees committed rows only:
    // the pending mark is already durable when the kill comes.
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM invoice_search_pending"), "1");
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM contact_search_pending"), "1") << "its partners' rows wait too";
    EXPECT_EQ(search(s, "0042"), "FCT0042;") << "found while its search rows are still to be written";
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    killed.join();
  }
  // Counts an invoice unless a link leads to an existing search row bearing its present full
  // number, so a dangling link or an outdated row counts as unsearchable too.
  const std::string unsearchable =
      "SELECT COUNT(*) FROM invoices i WHERE NOT EXISTS (SELECT 1 FROM invoice_search_rows r JOIN invoice_search t "
      "ON t.rowid = r.search_rowid WHERE r.invoice_id = i.id AND t.full_number = i.full_number)";
  // Two and not three, as the received invoice is kept in its own table.
  EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM invoices"), "2") << "the invoices' commit came before the kill";
  EXPECT_EQ(one_text(db, unsearchable), "2");
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  // Checked at once, without polling: the missing rows have to be written by the time the sign-in
  // is answered.
  EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM invoice_search_pending"), "0");
  EXPECT_EQ(one_text(db, unsearchable), "0");
  EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM contact_search_pending"), "0");
  EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM contacts k WHERE NOT EXISTS (SELECT 1 FROM contact_search_rows r JOIN "
                         "contact_search t ON t.rowid = r.search_rowid WHERE r.contact_id = k.id)"),
            "0")
      << "the partners' full-text rows are written as the books open";
  EXPECT_EQ(search(s, "0042"), "FCT0042;");
  // The beginning of a number is enough to find both invoices, and 0043, dated a day later, is
  // expected first.
  EXPECT_EQ(search(s, "FCT00"), "FCT0043;FCT0042;");
}
