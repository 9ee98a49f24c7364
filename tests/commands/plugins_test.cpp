// The shell's commands for the page through the bridge: a signed-in session,
// the narrow file scopes (picked paths, the app's own folders), the opener's
// schemes, and the scripted or native dialogs.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "bridge/bridge.h"
#include "platform/fakes.h"
#include "platform/opener.h"
#include "archive/backup.h"
#include "bridge/plugins.h"
#include "support/base64.h"
#include "support/app_fixture.h"

namespace tavorin::assets {
const AssetTable& fixture_assets();
}

using namespace tavorin;
using tavorin::fixture::slurp;
using fixture::TempDir;
using fixture::TestApp;
namespace fs = std::filesystem;

namespace {


void put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class PluginsTest : public ::testing::Test {
 protected:
  void start(std::shared_ptr<platform::DesktopUi> ui = nullptr) {
    // The app's config, cache and temporary folders follow the environment:
    // they go below the test's own folder.
    setenv("XDG_CONFIG_HOME", (outside.path() / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (outside.path() / "cache").c_str(), 1);
    t = std::make_unique<TestApp>();
    fs::create_directories(outside.path() / "tmp");
    setenv("TMPDIR", (outside.path() / "tmp").c_str(), 1);
    opener = std::make_shared<platform::RecordingOpener>();
    t->app().set_opener(opener);
    bridge::BridgeOptions o;
    o.token = bridge::new_bridge_token();
    o.assets = &assets::fixture_assets();
    o.commands = &cmd::command_table();
    o.test_hooks = true;
    o.ui = std::move(ui);
    token = o.token;
    bridge = std::make_unique<bridge::Bridge>(t->app(), o);
    port = bridge->start();
  }
  void TearDown() override {
    bridge.reset();
    t.reset();
    unsetenv("TMPDIR");
  }
  struct Answer {
    int status;
    Json body;
  };
  Answer post(const std::string& route, const Json& body) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(10, 0);
    auto r = c.Post(route.c_str(), {{"X-Tavorin-Token", token}}, body.dump(), "application/json");
    if (!r) return {0, nullptr};
    return {r->status, r->body.empty() ? Json(nullptr) : Json::parse(r->body)};
  }
  Answer plugin(const std::string& name, const Json& body) { return post("/plugin/" + name, body); }
  void script(const Json& answers) { ASSERT_EQ(post("/test/dialog", {{"answers", answers}}).status, 200); }
  fs::path data() { return t->app().app_data_dir(); }

  TempDir outside;  // a folder of the user's that the page must not reach
  std::unique_ptr<TestApp> t;
  std::shared_ptr<platform::RecordingOpener> opener;
  std::unique_ptr<bridge::Bridge> bridge;
  std::string token;
  int port = 0;
};

}  // namespace

TEST_F(PluginsTest, EveryCommandNeedsASignedInSession) {
  start(std::make_shared<platform::RecordingDesktopUi>());
  const auto target = outside.path() / "raport.csv";
  put(data() / "facturi" / "f1.xml", "<Invoice/>");
  script({target.string()});
  struct Case {
    const char* route;
    Json body;
  } cases[] = {
      {"dialog/message", {{"message", "Ștergeți?"}, {"buttons", "OkCancel"}}},
      {"dialog/open", Json::object()},
      {"dialog/save", {{"defaultPath", "raport.csv"}}},
      {"fs/write_text", {{"path", target.string()}, {"contents", "x"}}},
      {"fs/write_file", {{"path", target.string()}, {"data", "eA=="}}},
      {"fs/read_text", {{"path", (data() / "facturi" / "f1.xml").string()}}},
      {"fs/read_file", {{"path", (data() / "facturi" / "f1.xml").string()}}},
      {"fs/stat", {{"path", (data() / "facturi" / "f1.xml").string()}}},
      {"opener/open_url", {{"url", "https://www.anaf.ro/"}}},
      {"opener/open_path", {{"path", (data() / "facturi" / "f1.xml").string()}}},
      {"clipboard/write_text", {{"text", "x"}}},
      {"fs/download_target", {{"name", "facturi.xlsx"}}},
      {"fs/upload", {{"name", "copie.zip"}, {"data", "UEs="}}},
  };
  for (auto& c : cases) {
    auto r = plugin(c.route, c.body);
    EXPECT_EQ(r.status, 403) << c.route;
    EXPECT_EQ(r.body, "Comanda shell-ului necesită o sesiune activă: autentificați-vă.") << c.route;
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(opener->opened().empty());

  // An idle session has ended for the shell too.
  t->sign_in("admin");
  t->state().session->set_last_activity(fixture::kStartUnix - 24 * 3600);
  EXPECT_EQ(plugin("fs/stat", {{"path", (data() / "facturi" / "f1.xml").string()}}).status, 403);

  // The scripted answer was not used up by the refused calls.
  t->sign_in("admin");
  EXPECT_EQ(plugin("dialog/save", {{"defaultPath", "raport.csv"}}).body, target.string());
  // Ending the process and the event channel need no session.
  EXPECT_EQ(plugin("event/emit", {{"event", "x"}}).status, 200);
}

TEST_F(PluginsTest, WritesGoOnlyToThePathPickedInASaveDialog) {
  start();
  t->sign_in("contabil");
  const auto picked = outside.path() / "exporturi" / "jurnal.csv";
  fs::create_directories(picked.parent_path());
  script({picked.string(), (outside.path() / "deschis.xml").string()});
  ASSERT_EQ(plugin("dialog/save", {{"defaultPath", "jurnal.csv"}, {"filters", {{{"name", "CSV"}, {"extensions", {"csv"}}}}}}).body,
            picked.string());
  ASSERT_EQ(plugin("dialog/open", {{"multiple", false}}).body, (outside.path() / "deschis.xml").string());

  EXPECT_EQ(plugin("fs/write_text", {{"path", picked.string()}, {"contents", "\xEF\xBB\xBF" "Data;Acțiune\r\n"}}).status, 200);
  EXPECT_EQ(slurp(picked), "\xEF\xBB\xBF" "Data;Acțiune\r\n");
  // Written again: replaced whole, no temporary file left beside it.
  const std::string pdf("%PDF-1.7\0\xff\x01", 11);
  EXPECT_EQ(plugin("fs/write_file", {{"path", picked.string()}, {"data", support::base64_encode(pdf)}}).status, 200);
  EXPECT_EQ(slurp(picked), pdf);
  EXPECT_EQ(std::distance(fs::directory_iterator(picked.parent_path()), fs::directory_iterator()), 1);
  // Data that is no Base64 is refused before anything is written.
  for (const auto& [data, why] : std::vector<std::pair<std::string, std::string>>{
           {"Zm9", "base64 text of a bad length"}, {"Zm9v YmF", "not a base64 text"}, {"Zg=a", "not a base64 text"}}) {
    const auto r = plugin("fs/write_file", {{"path", picked.string()}, {"data", data}});
    EXPECT_EQ(r.status, 400) << data;
    EXPECT_EQ(r.body, "invalid args: " + why) << data;
  }
  EXPECT_EQ(slurp(picked), pdf);
  // What was saved may be read back and opened.
  EXPECT_EQ(plugin("fs/read_file", {{"path", picked.string()}}).body, support::base64_encode(pdf));
  EXPECT_EQ(plugin("opener/open_path", {{"path", picked.string()}}).status, 200);

  struct Case {
    std::string path;
    const char* text;
  } refused[] = {
      {(outside.path() / "altceva.csv").string(), "Calea nu a fost aleasă într-un dialog de salvare."},
      // Picked in an open dialog: readable, not writable.
      {(outside.path() / "deschis.xml").string(), "Calea nu a fost aleasă într-un dialog de salvare."},
      // The same file reached through "..".
      {(picked.parent_path() / ".." / "exporturi" / "jurnal.csv").string(), "Calea nu poate conține componente „..”"},
      {"exporturi/jurnal.csv", "Calea trebuie să fie absolută"},
      // The app's own folders are not writable by the page either.
      {(data() / "data.db").string(), "Calea nu a fost aleasă într-un dialog de salvare."},
  };
  const auto db_before = slurp(data() / "data.db");
  for (auto& c : refused) {
    for (auto route : {"fs/write_text", "fs/write_file"}) {
      auto r = plugin(route, {{"path", c.path}, {"contents", "x"}, {"data", "eA=="}});
      EXPECT_EQ(r.status, 403) << c.path;
      ASSERT_TRUE(r.body.is_string());
      EXPECT_EQ(r.body.get<std::string>().rfind(c.text, 0), 0u) << r.body;
    }
  }
  EXPECT_FALSE(fs::exists(outside.path() / "altceva.csv"));
  EXPECT_FALSE(fs::exists(outside.path() / "deschis.xml"));
  EXPECT_EQ(slurp(data() / "data.db"), db_before);

  // Bad arguments are refused as such.
  EXPECT_EQ(plugin("fs/write_file", {{"path", picked.string()}, {"data", "not base64!"}}).status, 400);
  EXPECT_EQ(plugin("fs/write_text", {{"path", picked.string()}}).status, 400);
  EXPECT_EQ(slurp(picked), pdf);
}

// Closing a descriptor of the open database would drop SQLite's locks (and a
// write would replace the file under it): the page never reads or writes the
// database or its journal files, even picked in a dialog; stat is harmless.
TEST_F(PluginsTest, TheDatabaseFilesAreNeverReadOrWrittenFromThePage) {
  start();
  t->sign_in("admin");
  const auto db = data() / "data.db";
  script({db.string(), (data() / "data.db-wal").string()});
  ASSERT_EQ(plugin("dialog/save", {{"defaultPath", "data.db"}}).body, db.string());
  ASSERT_EQ(plugin("dialog/open", {{"multiple", false}}).body, (data() / "data.db-wal").string());
  const std::string text = "Fișierele bazei de date nu pot fi citite sau scrise din pagină: ";
  for (const auto& [route, path] : std::vector<std::pair<std::string, fs::path>>{
           {"fs/write_text", db}, {"fs/write_file", db}, {"fs/read_file", db}, {"fs/read_text", db},
           {"fs/read_file", data() / "data.db-wal"}, {"fs/read_text", data() / "data.db-shm"},
           {"fs/read_file", data() / "." / "data.db"}}) {
    const auto r = plugin(route, {{"path", path.string()}, {"contents", "x"}, {"data", "eA=="}});
    EXPECT_EQ(r.status, 403) << route << " " << path;
    EXPECT_EQ(r.body, text + path.string()) << route;
  }
  EXPECT_EQ(plugin("fs/stat", {{"path", db.string()}}).status, 200);
  EXPECT_EQ(plugin("fs/write_text", {{"path", (outside.path() / "altceva.db").string()}, {"contents", "x"}}).status, 403);
}

TEST_F(PluginsTest, ReadsStatAndOpensOnlyPickedOrAppProducedFiles) {
  start();
  t->sign_in("viewer");
  const auto invoice = data() / "arhiva" / "2026" / "factura.xml";
  put(invoice, "<Invoice>Ștefan</Invoice>");
  const auto secret = outside.path() / "secret.txt";
  put(secret, "parola");
  // A link inside the data folder that points out of it.
  fs::create_symlink(secret, data() / "arhiva" / "leak.txt");
  fs::create_directory_symlink(outside.path(), data() / "arhiva" / "afara");
  put(outside.path() / "tmp" / "com.merovan.rovendra" / "preview.pdf", "%PDF");
  put(outside.path() / "tmp" / "other.txt", "not ours");

  EXPECT_EQ(plugin("fs/read_text", {{"path", invoice.string()}}).body, "<Invoice>Ștefan</Invoice>");
  auto st = plugin("fs/stat", {{"path", invoice.string()}});
  EXPECT_EQ(st.body["size"], 26);
  EXPECT_EQ(st.body["isFile"], true);
  EXPECT_EQ(plugin("fs/read_file", {{"path", (outside.path() / "tmp" / "com.merovan.rovendra" / "preview.pdf").string()}}).body,
            support::base64_encode("%PDF"));
  EXPECT_EQ(plugin("opener/open_path", {{"path", invoice.string()}}).status, 200);
  EXPECT_EQ(opener->opened(), std::vector<std::string>{invoice.string()});

  struct Case {
    std::string path;
    const char* text;
  } refused[] = {
      {secret.string(), "Calea este în afara dosarelor permise"},
      {(outside.path() / "tmp" / "other.txt").string(), "Calea este în afara dosarelor permise"},
      {(data() / "arhiva" / "leak.txt").string(), "Calea trece printr-o legătură simbolică"},
      {(data() / "arhiva" / "afara" / "secret.txt").string(), "Calea trece printr-o legătură simbolică"},
      {(data() / "arhiva" / ".." / ".." / "secret.txt").string(), "Calea nu poate conține componente „..”"},
      {"arhiva/2026/factura.xml", "Calea trebuie să fie absolută"},
      {"/etc/passwd", "Calea este în afara dosarelor permise"},
      {"", "Calea lipsește"},
  };
  for (auto& c : refused) {
    for (auto route : {"fs/read_text", "fs/read_file", "fs/stat", "opener/open_path"}) {
      auto r = plugin(route, {{"path", c.path}});
      EXPECT_EQ(r.status, 403) << route << " " << c.path;
      ASSERT_TRUE(r.body.is_string()) << route;
      EXPECT_EQ(r.body.get<std::string>().rfind(c.text, 0), 0u) << route << " " << r.body;
    }
  }
  EXPECT_EQ(opener->opened().size(), 1u);
  // A file of the app's that is not text is refused by read_text, given by read_file.
  put(data() / "arhiva" / "bin.dat", std::string("\xff\xfe", 2));
  EXPECT_EQ(plugin("fs/read_text", {{"path", (data() / "arhiva" / "bin.dat").string()}}).status, 500);
  EXPECT_EQ(plugin("fs/read_file", {{"path", (data() / "arhiva" / "bin.dat").string()}}).body, "//4=");
}

TEST_F(PluginsTest, OpenerTakesOnlyWebMailAndPhoneAddresses) {
  start();
  t->sign_in("operator");
  for (auto url : {"https://www.anaf.ro/", "http://localhost:8080/x", "mailto:office@example.ro?subject=Factur%C4%83&body=Bun%C4%83",
                   "tel:+40712345678", "HTTPS://EXAMPLE.RO"}) {
    EXPECT_EQ(plugin("opener/open_url", {{"url", url}}).status, 200) << url;
  }
  for (auto url : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<b>x</b>", "https:evil", "ftp://x.ro/",
                   " https://x.ro", "https://x.ro/a b", "https://x.ro/\n", "", "--help", "/home/user/x.pdf"}) {
    auto r = plugin("opener/open_url", {{"url", url}});
    EXPECT_EQ(r.status, 403) << url;
    ASSERT_TRUE(r.body.is_string());
    EXPECT_EQ(r.body.get<std::string>().rfind("Adresa nu poate fi deschisă", 0), 0u) << r.body;
  }
  EXPECT_EQ(opener->opened().size(), 5u);
  // A failing opener is reported, not taken for success.
  opener->fail_with("xdg-open a ieșit cu codul 4.");
  auto r = plugin("opener/open_url", {{"url", "https://www.anaf.ro/"}});
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, "xdg-open a ieșit cu codul 4.");
}

TEST_F(PluginsTest, NativeDialogsClipboardAndThemeOfTheWindow) {
  auto ui = std::make_shared<platform::RecordingDesktopUi>();
  start(ui);
  // The theme is a query of the window, asked before sign-in too.
  EXPECT_EQ(plugin("window/theme", Json::object()).body, "dark");
  t->sign_in("admin");

  ui->message_answer = "Cancel";
  EXPECT_EQ(plugin("dialog/message", {{"message", "Ștergeți rândul?"}, {"title", "Confirmare"}, {"kind", "warning"}, {"buttons", "OkCancel"}}).body,
            "Cancel");
  ASSERT_EQ(ui->messages.size(), 1u);
  EXPECT_EQ(ui->messages[0].message, "Ștergeți rândul?");
  EXPECT_EQ(ui->messages[0].buttons, "OkCancel");
  EXPECT_EQ(ui->messages[0].kind, "warning");

  const auto a = outside.path() / "a.csv", b = outside.path() / "b.csv";
  ui->pick_answer = std::vector<std::string>{a.string(), b.string()};
  EXPECT_EQ(plugin("dialog/open", {{"multiple", true}, {"filters", {{{"name", "CSV"}, {"extensions", {"csv", "txt"}}}}}}).body,
            Json::array({a.string(), b.string()}));
  ASSERT_EQ(ui->dialogs.size(), 1u);
  EXPECT_TRUE(ui->dialogs[0].multiple);
  EXPECT_EQ(ui->dialogs[0].filters[0].extensions, (std::vector<std::string>{"csv", "txt"}));
  put(a, "1;2");
  EXPECT_EQ(plugin("fs/read_text", {{"path", a.string()}}).body, "1;2");
  EXPECT_EQ(plugin("fs/write_text", {{"path", a.string()}, {"contents", "x"}}).status, 403);

  ui->pick_answer = std::nullopt;  // cancelled
  EXPECT_EQ(plugin("dialog/save", {{"defaultPath", "x.csv"}}).body, nullptr);
  ui->pick_answer = std::vector<std::string>{"relative.csv"};  // never a picked path
  EXPECT_EQ(plugin("dialog/save", {{"defaultPath", "x.csv"}}).body, nullptr);
  EXPECT_TRUE(ui->dialogs.back().save);

  EXPECT_EQ(plugin("clipboard/write_text", {{"text", "<Invoice/>"}}).status, 200);
  EXPECT_EQ(ui->clipboard, std::vector<std::string>{"<Invoice/>"});
}

TEST_F(PluginsTest, HeadlessDialogsFallBackWhenNothingIsScripted) {
  start();
  t->sign_in("admin");
  // 404 tells the page to use the browser's own confirm() and download.
  for (auto route : {"dialog/message", "dialog/save", "dialog/open", "window/theme", "clipboard/write_text"}) {
    auto r = plugin(route, {{"message", "x"}, {"text", "x"}});
    EXPECT_EQ(r.status, 404) << route;
  }
  script({"Ok", 7});
  EXPECT_EQ(plugin("dialog/message", {{"message", "x"}, {"buttons", "OkCancel"}}).body, "Ok");
  // A scripted answer that is no path counts as cancelled.
  EXPECT_EQ(plugin("dialog/save", Json::object()).body, nullptr);
  EXPECT_EQ(plugin("nope/thing", Json::object()).status, 404);
}

// In a browser a saved file goes to a fresh folder of the app's temporary
// folder, private to the user, from where the page downloads it: the page may
// write and read it there, and reach nothing beside it.
TEST_F(PluginsTest, ADownloadTargetIsAFreshPrivateFileOfTheTemporaryFolder) {
  start();
  t->sign_in("admin");
  const auto a = plugin("fs/download_target", {{"name", "../../etc/facturi.xlsx"}});
  ASSERT_EQ(a.status, 200) << a.body;
  const fs::path first = a.body.get<std::string>();
  EXPECT_EQ(first.filename(), "facturi.xlsx");
  EXPECT_TRUE(first.lexically_normal().string().starts_with((outside.path() / "tmp").string())) << first;
  EXPECT_EQ(fs::status(first.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  const auto b = plugin("fs/download_target", {{"name", "facturi.xlsx"}});
  EXPECT_NE(b.body.get<std::string>(), first.string());
  EXPECT_EQ(plugin("fs/download_target", {{"name", ".ascuns"}}).body.get<std::string>().ends_with("/ascuns"), true);
  // Written and read back by the page like a path picked in a save dialog.
  EXPECT_EQ(plugin("fs/write_file", {{"path", first.string()}, {"data", support::base64_encode("PK")}}).status, 200);
  EXPECT_EQ(plugin("fs/read_file", {{"path", first.string()}}).body, support::base64_encode("PK"));
  EXPECT_EQ(plugin("fs/write_text", {{"path", (first.parent_path() / "alt.csv").string()}, {"contents", "x"}}).status,
            403);
}


// Without an open dialog, a browser sends the backup to restore itself: in
// parts, each appended to one fresh private file of the data folder that only
// those calls reach; the restore removes it once it has read it, whether it
// took it or refused it, and a start removes one a killed run left.
TEST_F(PluginsTest, ABackupSentFromABrowserIsRestoredFromAPrivateFileThatGoesOnceRead) {
  start();
  t->sign_in("admin");
  const fs::path backup = outside.path() / "copie.zip";
  ASSERT_EQ(t->call_text("export_backup", {{"destPath", backup.string()}}), Json(backup.string()).dump());
  const std::string bytes = slurp(backup);
  const std::size_t half = bytes.size() / 2;

  const auto first = plugin("fs/upload", {{"name", "../copie.ZIP"}, {"data", support::base64_encode(bytes.substr(0, half))}});
  ASSERT_EQ(first.status, 200) << first.body;
  const fs::path sent = first.body.get<std::string>();
  EXPECT_EQ(fs::canonical(sent.parent_path()), fs::canonical(data()));
  EXPECT_TRUE(sent.filename().string().starts_with("rovendra_upload_")) << sent;
  EXPECT_EQ(sent.extension(), ".zip");
  EXPECT_EQ(fixture::mode_of(sent), 0600);
  ASSERT_EQ(plugin("fs/upload", {{"path", sent.string()}, {"data", support::base64_encode(bytes.substr(half))}}).status, 200);
  EXPECT_EQ(slurp(sent), bytes);

  // A further part goes only to a file begun by the page; the page neither
  // reads the sent file back nor writes over it.
  put(data() / "alt.txt", "mine");
  EXPECT_EQ(plugin("fs/upload", {{"path", (data() / "alt.txt").string()}, {"data", "eA=="}}).status, 403);
  EXPECT_EQ(slurp(data() / "alt.txt"), "mine");
  EXPECT_EQ(plugin("fs/upload", {{"name", "x.zip"}, {"data", "not base64!"}}).status, 400);
  EXPECT_EQ(plugin("fs/write_file", {{"path", sent.string()}, {"data", "eA=="}}).status, 403);

  const Json kept = Json::parse(t->call_text("import_backup", {{"path", sent.string()}}));
  EXPECT_TRUE(kept.contains("safetyCopy")) << kept.dump();
  EXPECT_FALSE(fs::exists(sent));

  // Refused as no backup: gone all the same.
  const auto bad = plugin("fs/upload", {{"name", "x.zip"}, {"data", support::base64_encode("PK not a zip")}});
  ASSERT_EQ(bad.status, 200) << bad.body;
  const fs::path bad_path = bad.body.get<std::string>();
  EXPECT_NE(t->call_text("import_backup", {{"path", bad_path.string()}}).find("\"kind\""), std::string::npos);
  EXPECT_FALSE(fs::exists(bad_path));
  // A file of the user's is never removed by the restore that reads it.
  EXPECT_TRUE(fs::exists(backup));

  // One a killed run left is removed at the next start.
  const auto left = plugin("fs/upload", {{"name", "x.zip"}, {"data", "UEs="}});
  ASSERT_EQ(left.status, 200);
  EXPECT_EQ(archive::remove_interrupted_copies(data()), 1);
  EXPECT_FALSE(fs::exists(left.body.get<std::string>()));
}
