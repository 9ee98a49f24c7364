// The program killed in the middle of a restore (before the restored database
// is rewritten, after the safety copy, in the middle of the swap): after the
// restart the books and the archive are the old ones or the restored ones,
// whole, never a mix. And a restore that runs through restarts the program
// by itself, on the restored books. One kill per point; TAVORIN_CRASH_ROUNDS
// asks for more.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <regex>
#include <thread>

#include "support/app_fixture.h"
#include "support/archive_files.h"
#include "support/crash_reads.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::one_text;
using tavorin::fixture::Serve;
using tavorin::fixture::slurp;

namespace fs = std::filesystem;

namespace {

const auto put = tavorin::fixture::put_file;

// "restored" or "old" when the books and the file agree, else what was found.
std::string state_of(const fs::path& data) {
  const std::string companies = one_text(data / "data.db", "SELECT COUNT(*) FROM companies");
  const std::string file = slurp(data / "archive/sent/RO1/2026/F-1/invoice.xml");
  if (companies == "1" && file == "<backed-up/>") return "restored";
  if (companies == "2" && file == "<changed/>") return "old";
  return "mixed: " + companies + " companies, file " + file;
}

// The copies of the books a backup, an export or a restore makes beside the
// database while it runs, as the data folder holds them now.
std::vector<std::string> copies_left(const fs::path& data) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(data)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("rovendra_snapshot_", 0) == 0 || n.rfind("data_restore_check_", 0) == 0 ||
        (n.rfind("rovendra_backup_", 0) == 0 && n.find(".zip.part") != std::string::npos))
      out.push_back(n);
  }
  return out;
}

}  // namespace

TEST(ArchiveRestoreCrash, AKilledRestoreLeavesTheOldBooksOrTheRestoredOnesWhole) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto zip = dir.path() / "backup.zip";
  const std::string company = R"({"input":{"cui":"RO12345674","legalName":"Firma","address":"Str. 1","city":"Cluj","county":"Cluj"}})";
  put(data / "archive/sent/RO1/2026/F-1/invoice.xml", "<backed-up/>");
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    ASSERT_EQ(s.post("/ipc/create_company", company).first, 200);
    auto b = s.post("/ipc/export_backup", Json({{"destPath", zip.string()}}).dump());
    ASSERT_EQ(b.first, 200) << b.second;
    // After the backup: a second company, a changed archive file.
    ASSERT_EQ(s.post("/ipc/create_company", R"({"input":{"cui":"RO1234565","legalName":"Alta","address":"Str. 2","city":"Cluj","county":"Cluj"}})").first, 200);
  }
  put(data / "archive/sent/RO1/2026/F-1/invoice.xml", "<changed/>");
  ASSERT_EQ(state_of(data), "old");

  const std::string restore = Json({{"path", zip.string()}}).dump();
  for (const char* point :
       {"archive.restore.before_rewrite", "archive.restore.after_safety_copy", "archive.restore.mid_swap"}) {
    for (int round = 0; round < tavorin::fixture::crash_rounds(); ++round) {
      SCOPED_TRACE(point);
      const std::string before = state_of(data);
      {
        Serve s(data, {"--test-hooks"});
        ASSERT_GT(s.port, 0) << s.first_line;
        ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
        ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point + R"("})").first, 200);
        std::thread killed([&] { s.post("/ipc/import_backup", restore, std::chrono::seconds(30)); });
        auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point + R"(","timeoutMs":20000})");
        EXPECT_EQ(reached.second, std::string(R"({"name":")") + point + R"(","reached":true})");
        kill(s.pid, SIGKILL);
        EXPECT_EQ(s.wait_exit(), -SIGKILL);
        killed.join();
      }
      {
        // The start settles what the kill left.
        Serve s(data, {"--test-hooks"});
        ASSERT_GT(s.port, 0) << s.first_line;
      }
      EXPECT_EQ(one_text(data / "data.db", "PRAGMA integrity_check"), "ok");
      EXPECT_EQ(one_text(data / "data.db", "SELECT COUNT(*) FROM pragma_foreign_key_check"), "0");
      const std::string after = state_of(data);
      // Killed before the swap began: as before; once it began: restored.
      EXPECT_EQ(after, std::string(point) == "archive.restore.mid_swap" ? "restored" : before);
      EXPECT_FALSE(fs::exists(data / "restore-journal.json"));
      EXPECT_FALSE(fs::exists(data / "archive.restore-staging"));
      EXPECT_EQ(copies_left(data), std::vector<std::string>{});
    }
  }

  // Back to the old books, then a restore that runs through: the same process
  // starts again by itself and serves the restored books.
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    ASSERT_EQ(s.post("/ipc/create_company", R"({"input":{"cui":"RO1234565","legalName":"Alta","address":"Str. 2","city":"Cluj","county":"Cluj"}})").first, 200);
  }
  put(data / "archive/sent/RO1/2026/F-1/invoice.xml", "<changed/>");
  ASSERT_EQ(state_of(data), "old");
  Serve s(data, {"--test-hooks"});
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto done = s.post("/ipc/import_backup", restore);
  EXPECT_EQ(done.first, 200) << done.second;
  EXPECT_NE(done.second.find("copie-de-siguranta-"), std::string::npos) << done.second;
  const std::string again = s.read_line(std::chrono::seconds(20));
  EXPECT_TRUE(std::regex_match(again, std::regex(R"(Tavorin listening on http://127\.0\.0\.1:\d+/)"))) << again;
  EXPECT_EQ(state_of(data), "restored");
}

// A backup killed once its copy of the database is made (and one killed while
// it writes the archive) leaves that copy of the books beside them; the next
// start removes it before it serves, and the books are whole.
TEST(ArchiveRestoreCrash, AKilledBackupLeavesNoCopyOfTheBooksAfterTheNextStart) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto zip = dir.path() / "backup.zip";
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    ASSERT_EQ(s.post("/ipc/create_company", R"({"input":{"cui":"RO12345674","legalName":"Firma","address":"Str. 1","city":"Cluj","county":"Cluj"}})").first, 200);
    ASSERT_EQ(s.post("/test/pause", R"({"name":"archive.backup.after_snapshot"})").first, 200);
    std::thread killed([&] { s.post("/ipc/export_backup", Json({{"destPath", zip.string()}}).dump(), std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":"archive.backup.after_snapshot","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":"archive.backup.after_snapshot","reached":true})");
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    killed.join();
  }
  ASSERT_EQ(copies_left(data).size(), 1u) << "the kill left no copy to remove";
  // As a kill inside the archive's write leaves it; beside it a backup the
  // user made to its default place, which is no leftover.
  put(data / "rovendra_backup_0a1b2c.zip.part", "PK");
  put(data / "rovendra_backup_20261231_120000.zip", "PK");
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    EXPECT_EQ(copies_left(data), std::vector<std::string>{});
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    auto b = s.post("/ipc/export_backup", Json({{"destPath", zip.string()}}).dump());
    EXPECT_EQ(b.first, 200) << b.second;
  }
  EXPECT_EQ(copies_left(data), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(data / "rovendra_backup_20261231_120000.zip"));
  EXPECT_FALSE(fs::exists(fs::path(zip).concat(".part")));
  EXPECT_EQ(one_text(data / "data.db", "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(one_text(data / "data.db", "SELECT COUNT(*) FROM companies"), "1");
}

// A save while a restore runs would go into the books the restore replaces
// and be lost once acknowledged: it is refused with the restore's reason, and
// the restored books hold nothing of it. A restore refused for its archive
// serves the writers again.
TEST(ArchiveRestoreCrash, SavesDuringARestoreAreRefusedWithItsReasonAndNoneAcknowledgedIsLost) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto zip = dir.path() / "backup.zip";
  const auto not_zip = dir.path() / "nu-e-backup.zip";
  put(not_zip, "nu este o arhivă");
  std::string company;
  auto contact = [&](Serve& s, const std::string& name) {
    return s.post("/ipc/create_contact", R"({"input":{"companyId":")" + company +
                                             R"(","contactType":"CUSTOMER","legalName":")" + name + R"("}})");
  };
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    auto co = s.post("/ipc/create_company", R"({"input":{"cui":"RO12345674","legalName":"Firma","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
    ASSERT_EQ(co.first, 200) << co.second;
    company = Json::parse(co.second)["id"];
    ASSERT_EQ(s.post("/ipc/export_backup", Json({{"destPath", zip.string()}}).dump()).first, 200);

    EXPECT_NE(s.post("/ipc/import_backup", Json({{"path", not_zip.string()}}).dump()).first, 200);
    auto after_refused = contact(s, "Client după restaurarea refuzată");
    EXPECT_EQ(after_refused.first, 200) << after_refused.second;

    ASSERT_EQ(s.post("/test/pause", R"({"name":"archive.restore.before_rewrite"})").first, 200);
    std::pair<int, std::string> restored;
    std::thread restore([&] { restored = s.post("/ipc/import_backup", Json({{"path", zip.string()}}).dump(), std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":"archive.restore.before_rewrite","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":"archive.restore.before_rewrite","reached":true})");
    auto during = contact(s, "Client în timpul restaurării");
    EXPECT_NE(during.first, 200) << during.second;
    EXPECT_NE(during.second.find("Restaurare în curs"), std::string::npos) << during.second;
    ASSERT_EQ(s.post("/test/release", R"({"name":"archive.restore.before_rewrite"})").first, 200);
    restore.join();
    EXPECT_EQ(restored.first, 200) << restored.second;
  }
  EXPECT_EQ(one_text(data / "data.db", "SELECT COUNT(*) FROM contacts WHERE legal_name LIKE 'Client%'"), "0");
}
