// This machine's settings (where a program, a folder or a service lies) in
// their private file of the configuration folder, never in the books: what
// the settings commands write there, how an older database's rows move out
// once at start-up, a file that cannot be read, and the validator's kit as
// the settings page checks, chooses and shows it.
#include <gtest/gtest.h>

#include "archive/archive_root.h"
#include "support/books/books.h"

#include <filesystem>
#include <fstream>

#include "db/machine_settings.h"
#include "db/settings.h"
#include "support/app_fixture.h"
#include "support/archive_files.h"
#include "support/crash_reads.h"
#include "support/duk_kit.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {

fs::path settings_file(TestApp& t) { return t.config_dir() / "machine-settings.json"; }

Json file_json(TestApp& t) {
  const std::string text = slurp(settings_file(t));
  return text.empty() ? Json::object() : Json::parse(text);
}

}  // namespace

TEST(MachineSettings, WhichKeysBelongToTheMachine) {
  for (const char* k : {"duk_root", "duk_java_path", "bnr_base_url", "archive_path_override", "anaf_oauth_token_url",
                        "anaf_oauth_redirect_uri", "anaf_oauth_callback_port", "some_export_dir", "x_folder"})
    EXPECT_TRUE(db::is_machine_setting_key(k)) << k;
  for (const char* k : {"duk_timeout_s", "quiet_hours", "anaf_oauth_client_id", "use_anaf_test_env", "_path", "url",
                        "smartbill_user_c1", "path_of_x", "DUK_ROOT"})
    EXPECT_FALSE(db::is_machine_setting_key(k)) << k;
}

TEST(MachineSettings, TheyLiveInTheirOwnPrivateFileNeverInTheBooksNorInABackup) {
  TestApp t;
  t.sign_in("admin");
  for (auto [k, v] : {std::pair{"bnr_base_url", "https://127.0.0.1:9443"},
                      std::pair{"anaf_oauth_token_url", "https://logincert.anaf.ro/t"}, std::pair{"quiet_hours", "1"}})
    ASSERT_EQ(t.call_text("set_setting", {{"key", k}, {"value", v}}), "null") << k;
  EXPECT_EQ(file_json(t), Json({{"anaf_oauth_token_url", "https://logincert.anaf.ro/t"},
                                {"bnr_base_url", "https://127.0.0.1:9443"}}));
  EXPECT_EQ(mode_of(settings_file(t)), 0600);
  EXPECT_EQ(mode_of(t.config_dir()), 0700);
  EXPECT_EQ(q_text(t, "SELECT group_concat(key) FROM settings"), "quiet_hours");
  EXPECT_EQ(t.call_text("get_setting", {{"key", "bnr_base_url"}}), R"("https://127.0.0.1:9443")");
  EXPECT_EQ(t.call_text("get_all_settings"),
            R"({"anaf_oauth_token_url":"https://logincert.anaf.ro/t","bnr_base_url":"https://127.0.0.1:9443","quiet_hours":"1"})");

  // The kit is chosen only through its checked command.
  for (const char* k : {"duk_root", "duk_java_path"})
    EXPECT_EQ(t.call_text("set_setting", {{"key", k}, {"value", "/bin"}}),
              validation(std::string("Cheia '") + k + "' nu poate fi scrisă direct; folosiți acțiunea dedicată (validată)."));

  // The machine stays the same when the program starts again.
  t.restart();
  t.sign_in("viewer");
  EXPECT_EQ(t.call_text("get_setting", {{"key", "bnr_base_url"}}), R"("https://127.0.0.1:9443")");

  // A backup's database carries none of them.
  t.sign_in("admin");
  TempDir out;
  const fs::path zip = out.path() / "b.zip";
  ASSERT_EQ(t.call_text("export_backup", {{"destPath", zip.string()}}), Json(zip.string()).dump());
  const fs::path copy = out.path() / "copy.db";
  for (const auto& [name, bytes] : zip_entries(zip))
    if (name == "data.db") std::ofstream(copy, std::ios::binary) << bytes;
  EXPECT_EQ(one_text(copy, "SELECT group_concat(key) FROM settings"), "quiet_hours");
}

TEST(MachineSettings, AnOlderDatabasesRowsMoveOutOnceAtStart) {
  TestApp t;
  // The file already names its own archive folder; the database's row loses to it.
  db::put_setting(t.pool(), "archive_path_override", "/srv/arhiva");
  // Rows as a version that kept them in the database left them.
  exec(t, "INSERT INTO settings (key, value, updated_at) VALUES ('duk_root', '/opt/duk', 0), "
          "('bnr_base_url', 'https://curs.example', 0), ('archive_path_override', '/vechi', 0), "
          "('anaf_oauth_redirect_uri', '', 0), ('quiet_hours', '1', 0)");
  t.restart();
  EXPECT_EQ(q_text(t, "SELECT group_concat(key) FROM settings"), "quiet_hours");
  // This machine's places to its file; the data folder's own archive folder to the data folder's.
  const Json moved = {{"bnr_base_url", "https://curs.example"}, {"duk_root", "/opt/duk"}};
  EXPECT_EQ(file_json(t), moved);
  EXPECT_EQ(Json::parse(slurp(t.dir() / "folder-settings.json")), Json({{"archive_path_override", "/srv/arhiva"}}));
  t.restart();
  EXPECT_EQ(file_json(t), moved);
}

// Two installations of one machine (the second with --data-dir) share this
// machine's settings file: the archive folder one of them moved to is its
// own, kept in its data folder; the other goes on writing in its own archive.
TEST(MachineSettings, TheArchiveFolderIsTheDataFoldersOwnNotTheMachines) {
  books::Books first;
  first.invoice().make();  // an invoice sent, its XML in the archive
  fs::create_directories(first.t.dir() / "mutata");
  const fs::path moved = fs::canonical(first.t.dir() / "mutata");
  ASSERT_EQ(first.t.call_text("change_archive_location", {{"newPath", moved.string()}}), "null");
  EXPECT_EQ(archive::archive_root(first.t.app(), first.t.pool()), moved);
  const fs::path own = first.t.dir() / "folder-settings.json";
  EXPECT_EQ(Json::parse(slurp(own)), Json({{"archive_path_override", moved.string()}}));
  EXPECT_EQ(mode_of(own), 0600);
  EXPECT_FALSE(file_json(first.t).contains("archive_path_override"));

  // The second installation reads the same machine file (this machine's
  // places shared), and keeps its own archive.
  ASSERT_EQ(first.t.call_text("set_setting", {{"key", "bnr_base_url"}, {"value", "https://127.0.0.1:9443"}}), "null");
  TestApp second;
  fs::create_directories(second.config_dir());
  fs::copy_file(settings_file(first.t), settings_file(second), fs::copy_options::overwrite_existing);
  second.restart();
  EXPECT_EQ(db::read_setting(second.pool(), "bnr_base_url"), std::optional<std::string>("https://127.0.0.1:9443"));
  EXPECT_EQ(archive::archive_root(second.app(), second.pool()), second.dir() / "archive");
  EXPECT_EQ(db::read_setting(second.pool(), "archive_path_override"), std::nullopt);
}

// An earlier version kept the override in the machine's file. It is taken
// into the data folder whose books name files inside that folder (and then
// leaves the machine's file); a data folder named at start whose books name
// nothing there leaves it alone and keeps its own archive.
TEST(MachineSettings, AnOverrideOfTheMachineFileMovesOnlyToTheDataFolderWhoseFilesItHolds) {
  books::Books b;
  b.invoice().make();
  fs::create_directories(b.t.dir() / "mutata");
  const fs::path moved = fs::canonical(b.t.dir() / "mutata");
  ASSERT_EQ(b.t.call_text("change_archive_location", {{"newPath", moved.string()}}), "null");
  // As the earlier version left it: in the machine's file, none in the folder's.
  fs::remove(b.t.dir() / "folder-settings.json");
  put_file(settings_file(b.t), Json({{"archive_path_override", moved.string()}}).dump());
  b.t.restart();
  EXPECT_EQ(archive::archive_root(b.t.app(), b.t.pool()), moved);
  EXPECT_EQ(Json::parse(slurp(b.t.dir() / "folder-settings.json")), Json({{"archive_path_override", moved.string()}}));
  EXPECT_FALSE(file_json(b.t).contains("archive_path_override"));

  TestApp other;
  TempDir elsewhere;
  put_file(settings_file(other), Json({{"archive_path_override", elsewhere.path().string()}}).dump());
  other.restart();
  EXPECT_EQ(archive::archive_root(other.app(), other.pool()), other.dir() / "archive");
  EXPECT_FALSE(fs::exists(other.dir() / "folder-settings.json"));
  EXPECT_EQ(file_json(other), Json({{"archive_path_override", elsewhere.path().string()}}));
}

TEST(MachineSettings, AFileThatCannotBeReadIsLeftAsItIs) {
  TestApp t;
  t.sign_in("admin");
  put_file(settings_file(t), "{ scris de mână, greșit");
  EXPECT_EQ(t.call_text("get_setting", {{"key", "bnr_base_url"}}), "null");
  EXPECT_EQ(t.call_text("set_setting", {{"key", "bnr_base_url"}, {"value", "https://x"}}),
            Json({{"kind", "Other"},
                  {"message", "Fișierul de setări al acestui calculator (" + settings_file(t).string() +
                                  ") nu poate fi citit; corectați-l sau ștergeți-l, apoi încercați din nou."}})
                .dump());
  EXPECT_EQ(slurp(settings_file(t)), "{ scris de mână, greșit");
  // Another setting of the books is written as ever.
  EXPECT_EQ(t.call_text("set_setting", {{"key", "quiet_hours"}, {"value", "1"}}), "null");
}

namespace {

// A PATH whose first folder holds a "java" (the stand-in), for the default.
struct JavaOnPath {
  TempDir bin;
  std::string saved;
  JavaOnPath() {
    saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::create_symlink(fixture::fake_java(), bin.path() / "java");
    setenv("PATH", ("relative-dir:" + bin.path().string() + ":" + saved).c_str(), 1);
  }
  ~JavaOnPath() { setenv("PATH", saved.c_str(), 1); }
  fs::path java() const { return bin.path() / "java"; }
};

}  // namespace

TEST(DukKit, TheSettingsPageChoosesAKitOnlyAfterItIsChecked) {
  TestApp t;
  t.sign_in("admin");
  TempDir tmp;
  const JavaOnPath path;
  const StandInKit kit(tmp.path() / "DUK 2026", {"D300", "D394"});
  const fs::path no_jar = tmp.path() / "fara-jar";
  fs::create_directories(no_jar / "duk" / "lib");
  const fs::path bad_jar = tmp.path() / "jar-stricat";
  fs::create_directories(bad_jar / "duk" / "lib");
  put_file(bad_jar / "duk" / "DUKIntegrator.jar", "nu e zip");
  put_file(bad_jar / "duk" / "lib" / "D300Validator.jar", "jar");
  const fs::path no_forms = tmp.path() / "fara-formulare";
  StandInKit(no_forms, {});
  const StandInKit planted(t.dir() / "archive" / "received" / "tools");
  put_file(tmp.path() / "not-executable", "#!/bin/sh\n");

  struct Case {
    Json args;
    std::string refusal;
  } cases[] = {
      {{{"root", "kit"}, {"java", nullptr}}, "Dosarul validatorului trebuie dat printr-o cale absolută."},
      {{{"root", (tmp.path() / "nu-exista").string()}, {"java", nullptr}},
       "Dosarul validatorului nu există: " + (tmp.path() / "nu-exista").string()},
      {{{"root", no_jar.string()}, {"java", nullptr}}, "În dosarul ales lipsește duk/DUKIntegrator.jar."},
      {{{"root", bad_jar.string()}, {"java", nullptr}},
       "duk/DUKIntegrator.jar nu este o arhivă Java (JAR) care poate fi citită."},
      {{{"root", no_forms.string()}, {"java", nullptr}},
       "În dosarul ales lipsește validatorul formularelor (duk/lib/D300Validator.jar și celelalte)."},
      // Where a restore unpacks a backup's files nothing is ever run.
      {{{"root", planted.root.string()}, {"java", nullptr}},
       "Validatorul nu poate sta în dosarul arhivei, al facturilor sau al chitanțelor aplicației."},
      {{{"root", kit.root.string()}, {"java", (tmp.path() / "not-executable").string()}},
       "Programul Java ales nu este un fișier executabil: " + (tmp.path() / "not-executable").string()},
      {{{"root", kit.root.string()}, {"java", "java"}}, "Programul Java ales nu este un fișier executabil: java"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.call_text("set_duk_validator", c.args), validation(c.refusal)) << c.args.dump();
    EXPECT_FALSE(fs::exists(settings_file(t))) << c.args.dump();
  }
  const Json off = {{"configured", false},
                    {"usable", false},
                    {"root", nullptr},
                    {"java", path.java().string()},
                    {"javaChosen", false},
                    {"version", nullptr},
                    {"forms", Json::array()},
                    {"problem", "Validatorul DUKIntegrator nu este configurat."}};
  EXPECT_EQ(t.call_text("get_duk_validator"), off.dump());

  // Java found on the PATH (its relative folders passed over) unless one is chosen.
  const Json on = {{"configured", true},
                   {"usable", true},
                   {"root", kit.root.string()},
                   {"java", path.java().string()},
                   {"javaChosen", false},
                   {"version", "1.4.7"},
                   {"forms", {"D300", "D394"}},
                   {"problem", nullptr}};
  EXPECT_EQ(t.call_text("set_duk_validator", {{"root", kit.root.string()}, {"java", nullptr}}), on.dump());
  t.sign_in("viewer");
  EXPECT_EQ(t.call_text("get_duk_validator"), on.dump());
  EXPECT_EQ(file_json(t), Json({{"duk_root", kit.root.string()}}));
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM settings WHERE key LIKE 'duk_%'"), 0);

  t.sign_in("admin");
  Json chosen = on;
  chosen["java"] = fixture::fake_java().string();
  chosen["javaChosen"] = true;
  EXPECT_EQ(t.call_text("set_duk_validator", {{"root", kit.root.string()}, {"java", fixture::fake_java().string()}}),
            chosen.dump());
  EXPECT_EQ(file_json(t), Json({{"duk_java_path", fixture::fake_java().string()}, {"duk_root", kit.root.string()}}));

  // The kit is checked again each time it is shown: gone from disk, it says so.
  fs::remove(kit.root / "duk" / "DUKIntegrator.jar");
  const Json gone = Json::parse(t.call_text("get_duk_validator"));
  EXPECT_EQ(gone["usable"], false);
  EXPECT_EQ(gone["problem"], "În dosarul ales lipsește duk/DUKIntegrator.jar.");

  // Switched off.
  EXPECT_EQ(t.call_text("set_duk_validator", {{"root", nullptr}, {"java", nullptr}}), off.dump());
  EXPECT_EQ(file_json(t), Json::object());
  t.sign_in("operator");
  EXPECT_EQ(t.call_text("set_duk_validator", {{"root", kit.root.string()}, {"java", nullptr}}), R"("FORBIDDEN")");
}

// The test program keeps its own configuration folders: an App that is
// given none uses them, never the user's ~/.config.
TEST(MachineSettings, TheTestProgramNeverReadsTheUsersConfigurationFolder) {
  AppConfig cfg;
  App app(cfg);
  const char* home = std::getenv("HOME");
  const fs::path config = app.config_dir();
  EXPECT_EQ(config.filename(), App::kIdentifier);
  EXPECT_NE(config.string().find("/tavorin-tests-"), std::string::npos) << config;
  if (home && *home) EXPECT_NE(config.parent_path(), fs::path(home) / ".config");
}
