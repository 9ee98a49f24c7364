// What the user takes out and what they erase, through the dispatcher: the
// company's invoice files as a ZIP, the personal-data export, the wipe with
// its retention guard, and the diagnostic report.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>

#include <sys/wait.h>

#include "anaf/tokens.h"
#include "anaf/oauth_config.h"
#include "integrations/smartbill.h"
#include "platform/credentials.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/crash_reads.h"
#include "support/archive_files.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::slurp;
using fixture::TestApp;
using fixture::validation;

namespace fs = std::filesystem;

namespace {

using fixture::put_file;
const auto put = put_file;
const auto entries = fixture::zip_entries;

// The company's books, made through the commands, with a customer whose name
// the personal-data tests look for, and a folder outside the data folder.
struct Books {
  books::Books k;
  TestApp& t = k.t;
  const std::string co = k.co;
  fs::path dir = t.dir();
  fixture::TempDir elsewhere;
  fs::path out = elsewhere.path();
  const std::string partner = k.partner().name("Popescu Zamfira").make();
  // The invoice's XML and PDF as the user has them written (their paths).
  std::string xml(const std::string& id) { return k.ok("generate_invoice_xml", {{"invoiceId", id}, {"companyId", co}}); }
  std::string pdf(const std::string& id) { return k.ok("generate_invoice_pdf", {{"invoiceId", id}, {"companyId", co}}); }
  std::string path_of(const std::string& id, const std::string& column = "xml_path") {
    return q_text(t, "SELECT " + column + " FROM invoices WHERE id = '" + id + "'");
  }
};

}  // namespace

TEST(ArchiveData, TheCompanyZipHoldsEveryInvoiceFileByItsCleanedNumber) {
  Books b;
  // More than one page of the invoice list, brought over from another
  // program: the last of them in the list's order (the lowest number of the
  // oldest day) has its XML written, and it goes.
  books::ImportBuilder old(b.k);
  for (int i = 1; i <= 501; ++i) old.issued("OLD-" + std::to_string(i), "2020-01-01", "OLD", "100", "19");
  old.make();
  // Numbers as the other program printed them, two of which clean to one name.
  books::ImportBuilder(b.k)
      .issued("X-5", "2026-10-01", "X")
      .issued("A 1", "2026-11-01")
      .issued("A/1", "2026-11-02", "A")
      .issued("FCT 12/2026", "2026-12-01", "FCT")
      .make();
  const std::string last_xml = b.xml(books::invoice_numbered(b.k, "OLD-1"));
  const std::string fct = books::invoice_numbered(b.k, "FCT 12/2026");
  const std::string fct_xml = b.xml(fct), fct_pdf = b.pdf(fct);
  const std::string a_slash = books::invoice_numbered(b.k, "A/1");
  const std::string a_slash_xml = b.xml(a_slash), gone = b.pdf(a_slash);
  ASSERT_TRUE(fs::remove(gone));
  const std::string a_space_xml = b.xml(books::invoice_numbered(b.k, "A 1"));
  // X-5 has no file written: neither packed nor missing.

  EXPECT_EQ(b.t.call_text("export_invoices_zip", {{"companyId", ""}}), validation("Selectați o companie activă."));
  const std::string got = b.t.call_text("export_invoices_zip", {{"companyId", b.co}});
  const fs::path file = b.dir / "export_20261215_100000.zip";
  ASSERT_EQ(got, Json(file.string()).dump());
  const auto e = entries(file);
  ASSERT_EQ(e.size(), 4u + 1u + 1u);
  EXPECT_EQ(e[0], std::make_pair(std::string("FCT_12_2026.xml"), slurp(fct_xml)));
  EXPECT_EQ(e[1], std::make_pair(std::string("FCT_12_2026.pdf"), slurp(fct_pdf)));
  EXPECT_EQ(e[2], std::make_pair(std::string("A_1.xml"), slurp(a_slash_xml)));
  EXPECT_EQ(e[3], std::make_pair(std::string("A_1_2.xml"), slurp(a_space_xml)));
  EXPECT_EQ(e[4], std::make_pair(std::string("OLD-1.xml"), slurp(last_xml)));
  EXPECT_EQ(e.back().first, "fisiere_lipsa.txt");
  EXPECT_EQ(e.back().second, "A/1: " + gone + "\r\n");
  EXPECT_EQ(fixture::mode_of(file), 0600);

  // A company without files: a valid, empty archive.
  books::Companies other;
  const std::string c2 = other.add(b.t, "c2", "G SRL");
  b.t.advance(std::chrono::seconds(1));
  ASSERT_EQ(b.t.call_text("export_invoices_zip", {{"companyId", c2}}),
            Json((b.dir / "export_20261215_100001.zip").string()).dump());
  EXPECT_TRUE(entries(b.dir / "export_20261215_100001.zip").empty());
}

TEST(ArchiveData, ThePersonalDataExportIsAConsistentCopyWithItsReadme) {
  Books b;
  const fs::path moved = b.dir / "Arhiva 2025";
  ASSERT_EQ(b.t.call_text("change_archive_location", {{"newPath", moved.string()}}), "null");
  put(fs::canonical(moved) / "received/x.xml", "<x/>");
  put(b.dir / "receipts/2025/x.pdf", "%r");
  EXPECT_EQ(b.t.call_text("export_all_my_data", {{"destPath", "rel.zip"}}), validation("Calea trebuie să fie absolută."));
  const fs::path dest = b.out / "date.zip";
  const Json got = Json::parse(b.t.call_text("export_all_my_data", {{"destPath", dest.string()}}));
  EXPECT_EQ(got["path"], dest.string());
  EXPECT_EQ(got["bytes"], fs::file_size(dest));
  const auto e = entries(dest);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].first, "data.db");
  EXPECT_EQ(e[1].first, "archive/received/x.xml");
  EXPECT_EQ(e[2].first, "receipts/2025/x.pdf");
  EXPECT_EQ(e[3].first, "README.txt");
  EXPECT_EQ(e[3].second,
            "Export GDPR — Tavorin\r\nData: 15.12.2026 10:00 UTC\r\n\r\nConține:\r\n- data.db: baza de date SQLite\r\n"
            "- archive/: fișiere XML+PDF facturi (recepționate ANAF)\r\n- invoices/: fișiere XML+PDF facturi emise "
            "manual\r\n- receipts/: chitanțe PDF\r\n\r\nAcest fișier conține toate datele dvs. din aplicație.\r\n");
  const fs::path copy = b.out / "copy.db";
  std::ofstream(copy, std::ios::binary) << e[0].second;
  EXPECT_EQ(fixture::one_text(copy, "SELECT legal_name FROM contacts"), "Popescu Zamfira");
}

namespace {

struct Wipe : Books {
  std::string wipe(const Json& args) { return t.call_text("wipe_all_data", args); }
};

}  // namespace

TEST(ArchiveData, AWipeUnderRetentionNeedsAcknowledgementAndAVerifiedBackup) {
  Wipe w;
  // Of 2019, kept until 2025-07-01: no longer under retention.
  w.k.invoice().line("Servicii", "100.00", "19").date("2019-09-01").to(w.partner).draft();
  const std::string sent = w.path_of(w.k.invoice().date("2026-09-01").to(w.partner).make());
  const std::string sent_bytes = slurp(sent);
  ASSERT_FALSE(sent_bytes.empty()) << sent;
  const std::string dump_before = q_text(w.t, "SELECT group_concat(full_number) FROM invoices");

  const std::string refusal = validation(
      "1 documente contabile au sub 5 ani — termenul legal de păstrare (L82/1991). Confirmați ștergerea și alegeți "
      "unde se salvează backup-ul lor: se scrie și se verifică înainte de ștergere.");
  EXPECT_EQ(w.wipe(Json::object()), refusal);
  EXPECT_EQ(w.wipe({{"acknowledgeRetention", false}}), refusal);
  EXPECT_EQ(w.wipe({{"acknowledgeRetention", true}}),
            validation("Documentele aflate sub termenul legal de păstrare de 5 ani se salvează într-un backup înainte "
                       "de ștergere: alegeți unde se salvează."));
  EXPECT_EQ(w.wipe({{"acknowledgeRetention", true}, {"retentionBackupPath", (w.dir / "in-data.zip").string()}}),
            validation("Nu se poate scrie în dosarul de date al aplicației."));
  EXPECT_EQ(q_text(w.t, "SELECT group_concat(full_number) FROM invoices"), dump_before);
  EXPECT_EQ(slurp(sent), sent_bytes);

  const fs::path kept = w.out / "pastrare.zip";
  ASSERT_EQ(w.wipe({{"acknowledgeRetention", true}, {"retentionBackupPath", kept.string()}}), "null");
  // The backup taken first brings the documents back.
  w.t.sign_in("admin");
  ASSERT_TRUE(Json::parse(w.t.call_text("import_backup", {{"path", kept.string()}})).contains("safetyCopy"));
  w.t.restart();
  EXPECT_EQ(q_text(w.t, "SELECT group_concat(full_number) FROM invoices"), dump_before);
  EXPECT_EQ(slurp(sent), sent_bytes);
}

TEST(ArchiveData, AWipeLeavesTheSchemaAndForeignFilesAndNoPersonalByte) {
  Wipe w;
  const fs::path moved = w.out / "Arhiva";
  ASSERT_EQ(w.t.call_text("change_archive_location", {{"newPath", moved.string()}}), "null");
  const fs::path root = fs::canonical(moved);
  // Of 2019, no longer under retention: the wipe needs no backup. Its XML,
  // sent to ANAF under the moved archive, and its PDF name the partner.
  const std::string f0 = w.k.invoice().line("Servicii", "100.00", "19").date("2019-02-01").to(w.partner).make();
  const std::string sent = w.path_of(f0);
  ASSERT_EQ(sent.rfind((root / "sent").string(), 0), 0u) << sent;
  ASSERT_NE(slurp(sent).find("Popescu Zamfira"), std::string::npos);
  ASSERT_EQ(w.pdf(f0).rfind((w.dir / "invoices").string(), 0), 0u);
  put(root / "received/r.xml", "<r/>");
  put(root / "notele-mele.txt", "ale utilizatorului");
  put(w.dir / "receipts/x.pdf", "%r");
  put(w.dir / "data.db.bak", "copie");
  put(w.dir / "copie-de-siguranta-2026-12-01-101500/data.db", "copie");
  put(root / "copie-de-siguranta-2026-12-01-101500/sent/F-0.xml", "<Popescu Zamfira/>");
  put(root / "data.db.bak", "al utilizatorului");
  put(w.dir / "rovendra_backup_20261201_000000.zip", "vechi");
  put(w.dir / "Data.db.bak", "nu e a noastra");
  put(w.dir / "logs/rovendra.log", "Popescu Zamfira\n");
  // The company is signed in to ANAF (by the books) and to SmartBill; the
  // OAuth client's secret is the installation's.
  ASSERT_TRUE(anaf::has_token_bundle(w.co));
  const auto creds = platform::credential_store();
  creds->write(integrations::kSmartbillService, w.co, "sb-token");
  creds->write(anaf::kSecretService, "client", "secret");
  const std::int64_t migrations = q_int(w.t, "SELECT COUNT(*) FROM _schema_migrations");

  ASSERT_EQ(w.wipe(Json::object()), "null");

  // Signed out: the books are gone.
  EXPECT_EQ(w.t.call_text("get_archive_size"), R"("UNAUTHORIZED")");
  w.t.sign_in("admin");
  auto c = w.t.pool().acquire();
  // A full-text table is counted through itself (its own tables keep its settings).
  auto st = c->prepare(
      "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', 'virtual') AND name NOT LIKE "
      "'sqlite_%'");
  std::vector<std::string> tables;
  while (st.step()) tables.push_back(st.get_text(0));
  for (const auto& name : tables) {
    auto n = c->prepare("SELECT COUNT(*) FROM \"" + name + "\"");
    ASSERT_TRUE(n.step());
    EXPECT_EQ(n.get_int(0), name == "_schema_migrations" ? migrations : 0) << name;
  }
  EXPECT_FALSE(fs::exists(root / "sent"));
  EXPECT_FALSE(fs::exists(root / "received"));
  EXPECT_EQ(slurp(root / "notele-mele.txt"), "ale utilizatorului");
  EXPECT_TRUE(fs::is_empty(w.dir / "invoices"));
  EXPECT_TRUE(fs::is_empty(w.dir / "receipts"));
  EXPECT_FALSE(fs::exists(w.dir / "data.db.bak"));
  EXPECT_FALSE(fs::exists(w.dir / "copie-de-siguranta-2026-12-01-101500"));
  EXPECT_FALSE(fs::exists(root / "copie-de-siguranta-2026-12-01-101500"));
  EXPECT_EQ(slurp(root / "data.db.bak"), "al utilizatorului");
  EXPECT_FALSE(fs::exists(w.dir / "rovendra_backup_20261201_000000.zip"));
  EXPECT_TRUE(fs::exists(w.dir / "Data.db.bak"));
  EXPECT_EQ(slurp(w.dir / "logs/rovendra.log").find("Popescu"), std::string::npos);
  EXPECT_FALSE(anaf::has_token_bundle(w.co));
  EXPECT_FALSE(creds->read(integrations::kSmartbillService, w.co));
  EXPECT_EQ(creds->read(anaf::kSecretService, "client"), "secret");
  // Not a byte of the partner's name left in the file or its log.
  for (const char* f : {"data.db", "data.db-wal"})
    EXPECT_EQ(slurp(w.dir / f).find("Popescu Zamfira"), std::string::npos) << f;
}

TEST(ArchiveData, TheDiagnosticCarriesTheLastFiftyLinesOfTheLog) {
  Books b;
  std::string log;
  for (int i = 1; i <= 120; ++i) log += "line " + std::to_string(i) + (i == 120 ? "\r\n" : "\n");
  put(b.dir / "logs/rovendra.log", log);
  const Json got = Json::parse(b.t.call_text("gather_diagnostic"));
  EXPECT_EQ(got["appVersion"], App::kVersion);
  EXPECT_EQ(got["os"], "linux");
  EXPECT_FALSE(got["arch"].get<std::string>().empty());
  ASSERT_EQ(got["logTail"].size(), 50u);
  EXPECT_EQ(got["logTail"][0], "line 71");
  EXPECT_EQ(got["logTail"][49], "line 120");

  // Only the last 64 KiB are read: a huge log still gives its last lines.
  put(b.dir / "logs/rovendra.log", std::string(1 << 20, 'x') + "\nultima");
  const Json big = Json::parse(b.t.call_text("gather_diagnostic"));
  EXPECT_EQ(big["logTail"].back(), "ultima");
  EXPECT_EQ(big["logTail"].size(), 1u);

  // A message cut to its length points at the log folder by its usual place, never by
  // the path on this machine, which names the user's account.
  Json report = got;
  report["logTail"] = std::vector<std::string>(50, std::string(60, 'x'));
  const std::string link = Json::parse(b.t.call_text("build_feedback_mailto", {{"report", report}, {"userMessage", nullptr}}));
  EXPECT_NE(link.find("%E2%80%A6truncat%20%E2%80%94%20trimite%20logs%20manual%20din%20~%2F.local%2Fshare%2Fcom.merovan."
                      "rovendra%2Flogs%5D"),
            std::string::npos)
      << link;
  EXPECT_EQ(link.find(b.dir.filename().string()), std::string::npos) << link;
}

namespace {

// The exit code and output of a command line run through the shell.
std::pair<int, std::string> run(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, ""};
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int st = ::pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace

// Every archive the program writes reads with Info-ZIP's own tools: whole,
// deflated, not encrypted.
TEST(ArchiveData, InfoZipReadsEveryArchiveTheProgramWrites) {
  Books b;
  b.k.invoice().date("2026-12-01").to(b.partner).make();
  put(b.dir / "receipts/r.pdf", "%r");
  const fs::path backup = b.out / "backup.zip", personal = b.out / "date.zip";
  ASSERT_EQ(b.t.call_text("export_backup", {{"destPath", backup.string()}}), Json(backup.string()).dump());
  ASSERT_EQ(Json::parse(b.t.call_text("export_all_my_data", {{"destPath", personal.string()}}))["path"], personal.string());
  const fs::path invoices = Json::parse(b.t.call_text("export_invoices_zip", {{"companyId", b.co}})).get<std::string>();
  for (const auto& zip : {backup, personal, invoices}) {
    const auto [test_code, test_out] = run("unzip -t " + quoted(zip));
    EXPECT_EQ(test_code, 0) << zip << "\n" << test_out;
    EXPECT_NE(test_out.find("No errors detected"), std::string::npos) << test_out;
    const auto [info_code, info_out] = run("zipinfo -v " + quoted(zip));
    EXPECT_EQ(info_code, 0) << info_out;
    auto count = [&out = info_out](const std::string& what) {
      std::size_t n = 0;
      for (auto at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_GT(count("not encrypted"), 0u) << info_out;
    EXPECT_EQ(count("encrypted"), count("not encrypted")) << info_out;
    EXPECT_NE(info_out.find("compression method:                             deflated"), std::string::npos) << info_out;
  }
}
