// A filed declaration keeps its file: the export puts the filing's own copy
// in the company's archive of declarations, whatever becomes of the copy the
// user chose a place for (a browser's download lies in the temporary folder,
// which the system cleans); the backup packs it, a restore into another data
// folder brings it back where the filing says, and a move of the archive
// takes it along. A filing recorded before names the temporary folder's file:
// the next start moves it into the archive, or lists it as missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/app_fixture.h"
#include "support/archive_files.h"
#include "support/books/books.h"
#include "support/books/declarations.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::slurp;
using fixture::TestApp;

namespace fs = std::filesystem;

namespace {

Json submission() {
  return {{"numeDeclar", ""}, {"prenumeDeclar", ""}, {"functieDeclar", ""}, {"caen", "6201"},
          {"banca", "Banca Transilvania"}, {"cont", "RO49AAAA1B31007593840000"}, {"tipDecont", "L"}};
}

// A company that sold services in October and November.
struct Books : books::Books {
  books::OutDir out{t, "declaration-archive-out"};
  std::string cui = q_text(t, "SELECT cui FROM companies WHERE id = '" + co + "'");

  Books() {
    invoice().line("Servicii", "1000.00", "21").date("2026-10-05").make();
    invoice().line("Servicii", "2000.00", "21").date("2026-11-05").make();
  }
  cmd::Reply file_d300(const std::string& month, const std::string& last_day, const fs::path& dest) {
    return t.call("export_d300_official", {{"companyId", co},
                                           {"periodFrom", month + "-01"},
                                           {"periodTo", month + "-" + last_day},
                                           {"submission", submission()},
                                           {"destPath", dest.string()},
                                           {"skipDukOverride", false}});
  }
  Json filings(TestApp& app) { return app.call("list_declaration_filings", {{"companyId", co}}).value; }
  // Where the archive below `data` keeps a filing's file.
  fs::path kept(const fs::path& archive, const std::string& period, const Json& filing) const {
    return archive / "declarations" / cui / period /
           (filing["kind"].get<std::string>() + "_" + filing["id"].get<std::string>() + ".xml");
  }
};

// The environment variable set for the test and put back after it.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* v = std::getenv(name)) before_ = v;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (before_) setenv(name_, before_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> before_;
};

}  // namespace

// The D300 (written whole) and the D406 (streamed) each leave their file in
// the archive, the user's copy gone or not; the backup holds it and the
// restore into a fresh data folder brings it back, readable, where its filing
// now says it is.
TEST(FiledDeclarationFiles, KeptInTheArchiveCarriedByTheBackupAndBroughtBackByARestore) {
  Books b;
  b.ok("seed_standard_accounts", {{"companyId", b.co}});
  ASSERT_TRUE(b.file_d300("2026-11", "30", b.out / "d300-11.xml").ok);
  const auto saft = books::export_saft_month(b, 2026, 10, b.out / "d406-10.xml");
  ASSERT_TRUE(saft.ok) << saft.value;
  ASSERT_EQ(saft.value["written"], true) << saft.value;

  const Json filed = b.filings(b.t);
  ASSERT_EQ(filed.size(), 2u) << filed;
  const Json& d406 = filed[0];
  const Json& d300 = filed[1];
  ASSERT_EQ(d300["kind"], "D300");
  ASSERT_EQ(d406["kind"], "SAFT");
  const fs::path d300_kept = b.kept(b.t.dir() / "archive", "2026-11", d300);
  const fs::path d406_kept = b.kept(b.t.dir() / "archive", "2026-10", d406);
  EXPECT_EQ(d300["filePath"], d300_kept.string());
  EXPECT_EQ(d406["filePath"], d406_kept.string());
  const std::string d300_bytes = slurp(b.out / "d300-11.xml");
  const std::string d406_bytes = slurp(b.out / "d406-10.xml");
  EXPECT_NE(d300_bytes.find("<declaratie300"), std::string::npos);
  EXPECT_NE(d406_bytes.find("</AuditFile>"), std::string::npos);
  EXPECT_EQ(slurp(d300_kept), d300_bytes);
  EXPECT_EQ(slurp(d406_kept), d406_bytes);
  EXPECT_EQ(fixture::mode_of(d300_kept), 0600);
  EXPECT_EQ(fixture::mode_of(d300_kept.parent_path()), 0700);

  // The copies the user got are gone (a download's folder cleaned): the filings keep theirs.
  fs::remove(b.out / "d300-11.xml");
  fs::remove(b.out / "d406-10.xml");
  for (const auto& f : b.filings(b.t)) EXPECT_EQ(f["fileMissing"], false) << f;
  // And give a copy of it again, wherever the user asks.
  const fs::path again = b.out / "d300-11-copie.xml";
  EXPECT_EQ(b.t.call_text("export_declaration_file",
                          {{"id", d300["id"]}, {"companyId", b.co}, {"destPath", again.string()}}),
            Json(again.string()).dump());
  EXPECT_EQ(slurp(again), d300_bytes);

  const fs::path zip = b.out / "copie.zip";
  ASSERT_EQ(b.t.call_text("export_backup", {{"destPath", zip.string()}}), Json(zip.string()).dump());
  std::map<std::string, std::string> packed;
  for (const auto& [name, bytes] : fixture::zip_entries(zip)) packed[name] = bytes;
  const std::string d300_entry = "archive/" + fs::relative(d300_kept, b.t.dir() / "archive").generic_string();
  EXPECT_EQ(d300_entry, "archive/declarations/" + b.cui + "/2026-11/D300_" + d300["id"].get<std::string>() + ".xml");
  EXPECT_EQ(packed[d300_entry], d300_bytes);
  EXPECT_EQ(packed["archive/" + fs::relative(d406_kept, b.t.dir() / "archive").generic_string()], d406_bytes);

  TestApp fresh;
  fresh.sign_in("admin");
  ASSERT_TRUE(Json::parse(fresh.call_text("import_backup", {{"path", zip.string()}})).contains("safetyCopy"));
  fresh.restart();
  fresh.sign_in("admin");
  const Json back = b.filings(fresh);
  ASSERT_EQ(back.size(), 2u) << back;
  EXPECT_EQ(back[1]["filePath"], b.kept(fresh.dir() / "archive", "2026-11", d300).string());
  EXPECT_EQ(back[0]["filePath"], b.kept(fresh.dir() / "archive", "2026-10", d406).string());
  EXPECT_EQ(slurp(back[1]["filePath"].get<std::string>()), d300_bytes);
  EXPECT_EQ(slurp(back[0]["filePath"].get<std::string>()), d406_bytes);
  for (const auto& f : back) EXPECT_EQ(f["fileMissing"], false) << f;
  // The restored month stays filed: its figures are the return's, its lock the return's.
  EXPECT_EQ(q_text(fresh, "SELECT source FROM period_locks WHERE period = '2026-11'"), "declaration:D300");
}

// The archive moved to a folder the user chose takes the filed files along,
// and a restore there brings them back into it; what else the user keeps in
// that folder stays.
TEST(FiledDeclarationFiles, MoveWithTheArchiveAndComeBackIntoAChosenFolder) {
  Books b;
  ASSERT_TRUE(b.file_d300("2026-11", "30", b.out / "d300-11.xml").ok);
  const fs::path zip = b.out / "copie.zip";
  ASSERT_EQ(b.t.call_text("export_backup", {{"destPath", zip.string()}}), Json(zip.string()).dump());
  const std::string bytes = slurp(b.out / "d300-11.xml");

  ASSERT_EQ(b.t.call_text("change_archive_location", {{"newPath", (b.out / "Arhiva mea").string()}}), "null");
  const fs::path root = fs::canonical(b.out / "Arhiva mea");
  const Json filing = b.filings(b.t)[0];
  EXPECT_EQ(filing["filePath"], b.kept(root, "2026-11", filing).string());
  EXPECT_EQ(slurp(filing["filePath"].get<std::string>()), bytes);

  fixture::put_file(root / "notele-mele.txt", "ale utilizatorului");
  fs::remove(b.kept(root, "2026-11", filing));
  ASSERT_TRUE(Json::parse(b.t.call_text("import_backup", {{"path", zip.string()}})).contains("safetyCopy"));
  b.t.restart();
  b.t.sign_in("admin");
  const Json back = b.filings(b.t)[0];
  EXPECT_EQ(back["filePath"], b.kept(root, "2026-11", filing).string());
  EXPECT_EQ(slurp(back["filePath"].get<std::string>()), bytes);
  EXPECT_EQ(slurp(root / "notele-mele.txt"), "ale utilizatorului");
}

// A filing whose file cannot be kept is no filing: the export is refused with
// nothing written, filed or locked.
TEST(FiledDeclarationFiles, AnExportWhoseFileCannotBeKeptFilesNothing) {
  Books b;
  // Where the archive's folder of declarations would be, a file stands.
  fixture::put_file(b.t.dir() / "archive" / "declarations", "nu este un dosar");
  const auto r = b.file_d300("2026-11", "30", b.out / "d300-11.xml");
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.value.dump().find("Nu s-a putut scrie fișierul declarației"), std::string::npos) << r.value;
  EXPECT_FALSE(fs::exists(b.out / "d300-11.xml"));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 0);
}

// Filings recorded while the files were kept only where they were first
// written: one in the program's temporary folder that is still there moves
// into the archive at the next start; one already cleaned away stays filed
// and says its file is missing; one in a folder of the user's stays where
// the user put it.
TEST(FiledDeclarationFiles, AtStartAFileLeftInTheTemporaryFolderMovesIntoTheArchive) {
  fixture::TempDir tmp;
  const EnvVar tmpdir("TMPDIR", tmp.path().string());
  Books b;
  ASSERT_TRUE(b.file_d300("2026-10", "31", b.out / "d300-10.xml").ok);
  ASSERT_TRUE(b.file_d300("2026-11", "30", b.out / "d300-11.xml").ok);
  b.t.advance(std::chrono::seconds(5));
  ASSERT_TRUE(b.file_d300("2026-11", "30", b.out / "d300-11-bis.xml").ok);
  const Json filed = b.filings(b.t);
  ASSERT_EQ(filed.size(), 3u);
  const std::string october = filed[2]["id"], november = filed[1]["id"], user = filed[0]["id"];
  const std::string october_bytes = slurp(b.out / "d300-10.xml");

  // The rows as they were written then: the file's path as the download's.
  const fs::path downloads = tmp.path() / "com.merovan.rovendra" / "descarcari";
  const fs::path october_download = downloads / "1797328800-a1b2c3" / "d300-10.xml";
  fixture::put_file(october_download, october_bytes);
  for (const auto& [id, path] : {std::pair{october, october_download},
                                 std::pair{november, downloads / "1797328801-d4e5f6" / "d300-11.xml"},
                                 std::pair{user, b.out / "d300-11-bis.xml"}}) {
    fs::remove(q_text(b.t, "SELECT file_path FROM declaration_filings WHERE id = '" + id + "'"));
    exec(b.t, "UPDATE declaration_filings SET file_path = '" + path.string() + "' WHERE id = '" + id + "'");
  }

  b.t.restart();
  b.t.sign_in("admin");
  const Json now = b.filings(b.t);
  ASSERT_EQ(now.size(), 3u) << now;
  EXPECT_EQ(now[2]["filePath"], b.kept(b.t.dir() / "archive", "2026-10", now[2]).string());
  EXPECT_EQ(slurp(now[2]["filePath"].get<std::string>()), october_bytes);
  EXPECT_EQ(now[2]["fileMissing"], false);
  EXPECT_FALSE(fs::exists(october_download));
  EXPECT_EQ(now[1]["filePath"], (downloads / "1797328801-d4e5f6" / "d300-11.xml").string());
  EXPECT_EQ(now[1]["fileMissing"], true);
  EXPECT_EQ(b.t.call_text("export_declaration_file",
                          {{"id", november}, {"companyId", b.co}, {"destPath", (b.out / "copie.xml").string()}}),
            fixture::validation("Fișierul declarației nu mai există: " +
                                (downloads / "1797328801-d4e5f6" / "d300-11.xml").string()));
  const std::string other = b.t.add_company("RO27", "Alta SRL");
  EXPECT_EQ(b.t.call_text("export_declaration_file",
                          {{"id", october}, {"companyId", other}, {"destPath", (b.out / "copie.xml").string()}}),
            fixture::kNotFound);
  EXPECT_FALSE(fs::exists(b.out / "copie.xml"));
  EXPECT_EQ(now[0]["filePath"], (b.out / "d300-11-bis.xml").string());
  EXPECT_EQ(now[0]["fileMissing"], false);
  // Every return stays filed and its months locked.
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(period, ',') FROM (SELECT period FROM period_locks ORDER BY period)"),
            "2026-10,2026-11");
}
