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
