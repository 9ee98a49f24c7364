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

struct Books {
  TestApp t;
  fs::path dir = t.dir();
  fixture::TempDir elsewhere;
  fs::path out = elsewhere.path();
  int number = 0;
  Books() {
    t.sign_in("admin");
    exec(t, "INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('c1', 'RO1', 'F', 'a', 'b', 'c')");
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES ('k1', 'c1', 'CUSTOMER', "
            "'Popescu Zamfira')");
  }
  void invoice(const std::string& full_number, const std::string& date, std::optional<std::string> xml,
               std::optional<std::string> pdf = std::nullopt) {
    auto c = t.pool().acquire();
    c->prepare(
         "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
         "subtotal_amount, vat_amount, total_amount, xml_path, pdf_path) "
         "VALUES ('i' || ?1, 'c1', 'k1', 'F', ?1, ?2, ?3, ?3, '100', '21', '121', ?4, ?5)")
        .bind(1, static_cast<std::int64_t>(++number))
        .bind(2, full_number)
        .bind(3, date)
        .bind(4, xml)
        .bind(5, pdf)
        .run();
  }
};

}  // namespace

TEST(ArchiveData, TheCompanyZipHoldsEveryInvoiceFileByItsCleanedNumber) {
  Books b;
  b.invoice("FCT 12/2026", "2026-12-01", put(b.dir / "invoices/a.xml", "<a/>"), put(b.dir / "invoices/a.pdf", "%a"));
  b.invoice("A/1", "2026-11-02", put(b.dir / "invoices/b.xml", "<b/>"), (b.dir / "invoices/gone.pdf").string());
  b.invoice("A 1", "2026-11-01", put(b.dir / "invoices/c.xml", "<c/>"));
  b.invoice("IMP-1", "2026-10-01", std::string("import:k"));
  // More than one page of the invoice list: all of them go.
  for (int i = 0; i < 501; ++i)
    b.invoice("OLD-" + std::to_string(i), "2020-01-01", put(b.dir / "invoices/old" / (std::to_string(i) + ".xml"), "o"));

  EXPECT_EQ(b.t.call_text("export_invoices_zip", {{"companyId", ""}}), validation("Selectați o companie activă."));
  const std::string got = b.t.call_text("export_invoices_zip", {{"companyId", "c1"}});
  const fs::path file = b.dir / "export_20261215_100000.zip";
  ASSERT_EQ(got, Json(file.string()).dump());
  const auto e = entries(file);
  ASSERT_EQ(e.size(), 4u + 501u + 1u);
  EXPECT_EQ(e[0], std::make_pair(std::string("FCT_12_2026.xml"), std::string("<a/>")));
  EXPECT_EQ(e[1], std::make_pair(std::string("FCT_12_2026.pdf"), std::string("%a")));
  EXPECT_EQ(e[2], std::make_pair(std::string("A_1.xml"), std::string("<b/>")));
  EXPECT_EQ(e[3], std::make_pair(std::string("A_1_2.xml"), std::string("<c/>")));
  EXPECT_EQ(e.back().first, "fisiere_lipsa.txt");
  EXPECT_EQ(e.back().second, "A/1: " + (b.dir / "invoices/gone.pdf").string() + "\r\n");
  EXPECT_EQ(fixture::mode_of(file), 0600);

  // A company without files: a valid, empty archive.
  exec(b.t, "INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('c2', 'RO2', 'G', 'a', 'b', 'c')");
  b.t.advance(std::chrono::seconds(1));
  ASSERT_EQ(b.t.call_text("export_invoices_zip", {{"companyId", "c2"}}),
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
  std::shared_ptr<platform::MemoryCredentialStore> creds = std::make_shared<platform::MemoryCredentialStore>();
  Wipe() { platform::set_credential_store(creds); }
  ~Wipe() { platform::set_credential_store(nullptr); }
  std::string wipe(const Json& args) { return t.call_text("wipe_all_data", args); }
};

}  // namespace

TEST(ArchiveData, AWipeUnderRetentionNeedsAcknowledgementAndAVerifiedBackup) {
  Wipe w;
  w.invoice("F-1", "2026-09-01", put(w.dir / "archive/sent/RO1/2026/F-1/invoice.xml", "<f/>"));
  w.invoice("F-0", "2019-09-01", std::nullopt);  // kept until 2025-07-01: no longer under retention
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
  EXPECT_TRUE(fs::exists(w.dir / "archive/sent/RO1/2026/F-1/invoice.xml"));

  const fs::path kept = w.out / "pastrare.zip";
  ASSERT_EQ(w.wipe({{"acknowledgeRetention", true}, {"retentionBackupPath", kept.string()}}), "null");
  // The backup taken first brings the documents back.
  w.t.sign_in("admin");
  ASSERT_TRUE(Json::parse(w.t.call_text("import_backup", {{"path", kept.string()}})).contains("safetyCopy"));
  w.t.restart();
  EXPECT_EQ(q_text(w.t, "SELECT group_concat(full_number) FROM invoices"), dump_before);
  EXPECT_EQ(slurp(w.dir / "archive/sent/RO1/2026/F-1/invoice.xml"), "<f/>");
}

TEST(ArchiveData, AWipeLeavesTheSchemaAndForeignFilesAndNoPersonalByte) {
  Wipe w;
  const fs::path moved = w.out / "Arhiva";
  ASSERT_EQ(w.t.call_text("change_archive_location", {{"newPath", moved.string()}}), "null");
  const fs::path root = fs::canonical(moved);
  w.invoice("F-0", "2015-02-01", put(root / "sent/F-0.xml", "<Popescu Zamfira/>"));
  put(root / "received/r.xml", "<r/>");
  put(root / "notele-mele.txt", "ale utilizatorului");
  put(w.dir / "invoices/F-0.pdf", "%pdf");
  put(w.dir / "receipts/x.pdf", "%r");
  put(w.dir / "data.db.bak", "copie");
  put(w.dir / "copie-de-siguranta-2026-12-01-101500/data.db", "copie");
  put(root / "copie-de-siguranta-2026-12-01-101500/sent/F-0.xml", "<Popescu Zamfira/>");
  put(root / "data.db.bak", "al utilizatorului");
  put(w.dir / "rovendra_backup_20261201_000000.zip", "vechi");
  put(w.dir / "Data.db.bak", "nu e a noastra");
  put(w.dir / "logs/rovendra.log", "Popescu Zamfira\n");
  anaf::store_token_bundle({"at", "rt", fixture::kStartUnix + 3600}, "c1");
  w.creds->write(integrations::kSmartbillService, "c1", "sb-token");
  w.creds->write(anaf::kSecretService, "client", "secret");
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
  EXPECT_FALSE(anaf::has_token_bundle("c1"));
  EXPECT_FALSE(w.creds->read(integrations::kSmartbillService, "c1"));
  EXPECT_EQ(w.creds->read(anaf::kSecretService, "client"), "secret");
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
  b.invoice("F-1", "2026-12-01", put(b.dir / "archive/sent/2026/F-1/invoice.xml", "<a/>"));
  put(b.dir / "receipts/r.pdf", "%r");
  const fs::path backup = b.out / "backup.zip", personal = b.out / "date.zip";
  ASSERT_EQ(b.t.call_text("export_backup", {{"destPath", backup.string()}}), Json(backup.string()).dump());
  ASSERT_EQ(Json::parse(b.t.call_text("export_all_my_data", {{"destPath", personal.string()}}))["path"], personal.string());
  const fs::path invoices = Json::parse(b.t.call_text("export_invoices_zip", {{"companyId", "c1"}})).get<std::string>();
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
