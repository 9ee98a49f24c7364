// The form-version check against a local release server, launch at login, the
// manual synchronisation and the archive folder, through the guard and the
// dispatcher.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "db/settings.h"
#include "platform/autostart.h"
#include "platform/opener.h"
#include "db/machine_settings.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "state/app.h"

using namespace tavorin;
using fixture::kStartUnix;
using fixture::TempDir;
using fixture::TestApp;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object.
class EnvVar {
 public:
  // Copies the old value into a string before the change, because the pointer from getenv may not
  // survive setenv or unsetenv. A value of nullopt removes the variable for the object's life,
  // which differs from setting it to an empty string.
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  // Puts back the saved value, or removes the variable if there was none. Objects in one scope are
  // destroyed in reverse order, so nested changes to the same name unwind correctly.
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Kept as a bare pointer and read again in the destructor, so the name must outlive the object;
  // string literals do.
  const char* name_;
  // Empty when the variable was not set at all, so that a variable set to an empty string is
  // restored as such.
  std::optional<std::string> old_;
};

// A missing file reads as an empty string, so a test that must tell the two apart checks for
// existence first. Binary mode keeps every byte as written.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the whole content and creates the file if needed, but not its parent folder. Empty text
// leaves an empty file.
void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

std::optional<std::string> setting(TestApp& t, const std::string& key) { return db::read_setting(t.pool(), key); }

// ---- the release server ----------------------------------------------------

// A local stand-in for the maker's release server. Each test sets the status
// and body it answers; `stall` holds the answer back until the server stops.
class ReleaseServer {
 public:
  ReleaseServer() {
    // Runs on the server's own threads while the test thread calls answer() and paths(), so all
    // shared fields are touched under mu_.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lk(mu_);
      // Recorded before any stall, so a request that is never answered in time still counts. The
      // bare "?" marks a request that carried parameters, which makes it fail a comparison with
      // the plain path.
      paths_.push_back(req.path + (req.params.empty() ? "" : "?"));
      // The wait gives up mu_, so answer(), paths() and the destructor are not blocked by a
      // stalled request. The predicate also covers a stop that was flagged before the wait began.
      if (stall_) cv_.wait(lk, [&] { return stopping_; });
      res.status = status_;
      res.set_content(body_, "application/json");
    };
    // Matches whatever path is asked for, so a wrong path shows up in paths() and not just as a
    // 404.
    server_.Get(".*", handler);
    // Binding happens here and not in the thread, so the port is known when the constructor
    // returns and base() can be used at once.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // The order matters: a stalled handler must be woken before the server is stopped, since the
  // listening thread waits for its handlers to finish and join() would otherwise hang.
  ~ReleaseServer() {
    {
      std::lock_guard lk(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    server_.stop();
    thread_.join();
  }
  // Holds for requests that arrive from now on. Leaving out `stall` switches off an earlier stall.
  void answer(int status, std::string body, bool stall = false) {
    std::lock_guard lk(mu_);
    status_ = status;
    body_ = std::move(body);
    stall_ = stall;
  }
  // Returns a copy taken under the lock, so the caller can walk it while requests still arrive.
  std::vector<std::string> paths() {
    std::lock_guard lk(mu_);
    return paths_;
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  int status_ = 200;
  std::string body_;
  bool stall_ = false;
  bool stopping_ = false;
  std::vector<std::string> paths_;
};

// A JSON object of exactly `size` bytes: D300 with another version, padded.
std::string padded_list(std::size_t size) {
  const std::string head = R"({"D300":"v13","pad":")";
  const std::string tail = R"("})";
  // The fixed parts take 21 and 2 bytes, so a list of 1048576 bytes gets 1048553 bytes of padding.
  // `size` must be at least 23, or the unsigned subtraction wraps round.
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

}  // namespace

TEST(FormVersions, RepliesOfTheReleaseServer) {
  ReleaseServer server;
  EnvVar base("TAVORIN_FORMS_BASE_URL", server.base());
  TestApp t;
  t.sign_in("viewer");
  // The answer for a reply in which D300 alone differs; several cases share it, among them the
  // padded one.
  const std::string d300 = R"([{"form":"D300","bundled":"v12","latest":"v13"}])";
  // The wanted values show the rules. Versions are compared as plain text, so "V5" differs from
  // "v5" and an older "v11" is reported as well. One value that is not a string voids the whole
  // reply: D300 at "v13" beside D394 at 5 gives "[]", not the D300 entry.
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string want;
  } cases[] = {
      {"all current", 200, R"({"D300":"v12","D394":"v5","D406":"v1","D112":"v7"})", "[]"},
      {"one differs, unknown form ignored", 200, R"({"D300":"v13","D999":"v1"})", d300},
      {"table order, not reply order", 200, R"({"D112":"v8","D300":"v13"})",
       R"([{"form":"D300","bundled":"v12","latest":"v13"},{"form":"D112","bundled":"v7","latest":"v8"}])"},
      {"other notation differs", 200, R"({"D394":"V5","D406":"1"})",
       R"([{"form":"D394","bundled":"v5","latest":"V5"},{"form":"D406","bundled":"v1","latest":"1"}])"},
      {"form codes compared exactly", 200, R"({"d300":"v13"})", "[]"},
      {"older version is reported too", 200, R"({"D300":"v11"})",
       R"([{"form":"D300","bundled":"v12","latest":"v11"}])"},
      {"later duplicate counts", 200, R"({"D300":"v12","D300":"v13"})", d300},
      {"trailing white space", 200, "{\"D300\":\"v13\"} \r\n\t", d300},
      {"status not looked at", 404, R"({"D406":"v2"})", R"([{"form":"D406","bundled":"v1","latest":"v2"}])"},
      {"number as a value", 200, R"({"D300":"v13","D394":5})", "[]"},
      {"object as a value", 200, R"({"D300":"v13","D394":{"v":"v6"}})", "[]"},
      {"array", 200, R"([{"D300":"v13"}])", "[]"},
      {"plain text", 200, R"("v13")", "[]"},
      {"html error page", 502, "<html><body>Bad Gateway</body></html>", "[]"},
      {"trailing text", 200, R"({"D300":"v13"} x)", "[]"},
      {"two objects", 200, R"({"D300":"v13"}{"D112":"v8"})", "[]"},
      {"empty body", 200, "", "[]"},
      {"exactly 1 MiB", 200, padded_list(1024 * 1024), d300},
      {"over 1 MiB", 200, padded_list(1024 * 1024 + 1), "[]"},
      {"far over 1 MiB", 200, padded_list(8 * 1024 * 1024), "[]"},
  };
  for (auto& c : cases) {
    // One server and one app serve all the cases, so a result kept from an earlier call would show
    // as a wrong answer in the next.
    server.answer(c.status, c.body);
    auto r = t.call("check_form_versions");
    // A bad reply is no error to the caller: the command succeeds and the list is empty.
    EXPECT_TRUE(r.ok) << c.name;
    EXPECT_EQ(compact(r.value), c.want) << c.name;
  }
  // One plain GET of the fixed path per call, with no query of its own.
  const auto paths = server.paths();
  // Equal counts mean that no case was retried and none was answered without a request, not even
  // the unreadable or oversized ones.
  ASSERT_EQ(paths.size(), std::size(cases));
  for (auto& p : paths) EXPECT_EQ(p, "/rovendra/anaf-forms.json");
}

TEST(FormVersions, APathInTheBaseAddressPrefixesTheRequest) {
  ReleaseServer server;
  server.answer(200, R"({"D112":"v8"})");
  // The base address ends in a slash and the fixed path follows it; the recorded request must hold
  // a single slash at the joint.
  EnvVar base("TAVORIN_FORMS_BASE_URL", server.base() + "/mirror/");
  TestApp t;
  t.sign_in("viewer");
  EXPECT_EQ(t.call_text("check_form_versions"), R"([{"form":"D112","bundled":"v7","latest":"v8"}])");
  EXPECT_EQ(server.paths(), (std::vector<std::string>{"/mirror/rovendra/anaf-forms.json"}));
}

TEST(FormVersions, ASilentServerGivesTheEmptyListWithinTheLimit) {
  ReleaseServer server;
  // The reply names a newer D300, so an empty list can come from the time limit but not from the
  // content.
  server.answer(200, R"({"D300":"v13"})", /*stall=*/true);
  EnvVar base("TAVORIN_FORMS_BASE_URL", server.base());
  EnvVar limit("TAVORIN_FORMS_TIMEOUT_MS", "300");
  TestApp t;
  t.sign_in("viewer");
  const auto start = std::chrono::steady_clock::now();
  auto r = t.call("check_form_versions");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(compact(r.value), "[]");
  // With a limit of 300 ms the call must really have waited; the 50 ms of slack allow for timer
  // differences. The upper bound of 3 seconds is wide enough for a slow machine, yet proves that
  // the limit was applied.
  EXPECT_GE(took, std::chrono::milliseconds(250));
  EXPECT_LT(took, std::chrono::seconds(3));
}

TEST(FormVersions, NoServerOrAnUnusableAddressGivesTheEmptyList) {
  // A port that was just free: nothing listens there any more.
  int closed_port = 0;
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one at bind; getsockname then tells
    // which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    closed_port = ntohs(a.sin_port);
    ::close(fd);
  }
  TestApp t;
  t.sign_in("viewer");
  // The first address is refused at connection, the second has a scheme other than HTTP. Both must
  // end like a bad reply, with success and an empty list.
  for (std::string url : {"http://127.0.0.1:" + std::to_string(closed_port), std::string("ftp://127.0.0.1:1")}) {
    EnvVar base("TAVORIN_FORMS_BASE_URL", url);
    auto r = t.call("check_form_versions");
    EXPECT_TRUE(r.ok) << url;
    EXPECT_EQ(compact(r.value), "[]") << url;
  }
}

// ---- launch at login -------------------------------------------------------

TEST(Autostart, ChangesGoToTheFacilityAndTheRowFollows) {
  TestApp t;
  // The test keeps its own reference, so it can read the recorded calls and change the facility
  // behind the app's back.
  auto facility = std::make_shared<platform::RecordingAutostart>();
  t.app().set_autostart(facility);
  t.sign_in("contabil");

  EXPECT_EQ(t.call_text("get_autostart"), "false");
  EXPECT_EQ(t.call_text("set_autostart", {{"enabled", true}}), "null");
  EXPECT_EQ(t.call_text("get_autostart"), "true");
  EXPECT_EQ(setting(t, "autostart"), "1");
  // Asked again even when already on.
  EXPECT_EQ(t.call_text("set_autostart", {{"enabled", true}}), "null");
  EXPECT_EQ(t.call_text("set_autostart", {{"enabled", false}}), "null");
  EXPECT_EQ(t.call_text("get_autostart"), "false");
  EXPECT_EQ(setting(t, "autostart"), "0");
  // One facility call per command, in the order get, set on, get, set on, set off, get. The second
  // "enable" shows that a set is passed on without first checking the present state.
  EXPECT_EQ(facility->calls(), (std::vector<std::string>{"is_enabled", "enable", "is_enabled", "enable", "disable",
                                                          "is_enabled"}));

  // The row is a record only: the facility answers, whatever the row says.
  facility->enable();
  EXPECT_EQ(t.call_text("get_autostart"), "true");
  EXPECT_EQ(setting(t, "autostart"), "0");
}

TEST(Autostart, AnExistingRowKeepsItsUpdatedAt) {
  TestApp t;
  t.app().set_autostart(std::make_shared<platform::RecordingAutostart>());
  // Creates the row at the start time; the clock then moves on an hour, so a rewritten date would
  // read kStartUnix + 3600.
  db::put_setting(t.pool(), "autostart", "0");
  t.advance(std::chrono::seconds(3600));
  t.sign_in("admin");
  ASSERT_EQ(t.call_text("set_autostart", {{"enabled", true}}), "null");
  auto c = t.pool().acquire();
  auto st = c->prepare("SELECT value, updated_at FROM settings WHERE key = 'autostart'");
  ASSERT_TRUE(st.step());
  // The value changes while the date stays that of the row's creation. Both are read by SQL
  // because setting() gives the value alone.
  EXPECT_EQ(st.get_text(0), "1");
  EXPECT_EQ(st.get_int(1), kStartUnix);
}

// A row written for the first time is dated by the program's clock (ten years
// ahead here, so the machine's own clock would show), like every setting.
TEST(Autostart, ANewRowTakesTheProgramClock) {
  TestApp t;
  t.app().set_autostart(std::make_shared<platform::RecordingAutostart>());
  t.advance(std::chrono::seconds(10LL * 366 * 86400));
  t.sign_in("admin");
  ASSERT_EQ(t.call_text("set_autostart", {{"enabled", true}}), "null");
  EXPECT_EQ(fixture::q_int(t, "SELECT updated_at FROM settings WHERE key = 'autostart'"),
            kStartUnix + 10LL * 366 * 86400);
}

TEST(Autostart, ARefusalIsOtherWithTheFacilityTextAndKeepsTheRow) {
  TestApp t;
  auto facility = std::make_shared<platform::RecordingAutostart>();
  t.app().set_autostart(facility);
  t.sign_in("admin");
  // Puts both the facility and the row in the "on" state, so the later checks can tell a kept
  // state from a default one.
  ASSERT_EQ(t.call_text("set_autostart", {{"enabled", true}}), "null");
  facility->fail_with("Permission denied by the session manager");
  const std::string refused = R"({"kind":"Other","message":"Permission denied by the session manager"})";
  // The refusal comes before the row is written, so the row still says "1" and agrees with what
  // the facility holds. Reading the state passes on the same error and does not fall back to the
  // row.
  EXPECT_EQ(t.call_text("set_autostart", {{"enabled", false}}), refused);
  EXPECT_EQ(t.call_text("get_autostart"), refused);
  EXPECT_EQ(setting(t, "autostart"), "1");
  EXPECT_TRUE(facility->enabled());
}

TEST(Autostart, RolesAndArguments) {
  TestApp t;
  t.app().set_autostart(std::make_shared<platform::RecordingAutostart>());
  for (const char* role : {"operator", "viewer"}) {
    t.sign_in(role);
    // These roles may read the state but not change it. The "false" that follows also shows that
    // the refused call did not reach the facility.
    EXPECT_EQ(t.call_text("set_autostart", {{"enabled", true}}), R"("FORBIDDEN")") << role;
    EXPECT_EQ(t.call_text("get_autostart"), "false") << role;
  }
  t.sign_in("admin");
  // The text "1" is not converted to a boolean, although the row itself stores "1" for on. The
  // call ends before anything is written, so after the whole test there is still no row.
  EXPECT_EQ(t.call_text("set_autostart", {{"enabled", "1"}}),
            R"("invalid args `enabled` for command `set_autostart`: invalid type: string \"1\", expected a boolean")");
  EXPECT_FALSE(setting(t, "autostart").has_value());
}

TEST(XdgAutostart, WritesAndRemovesTheEntry) {
  TempDir config;
  EnvVar xdg("XDG_CONFIG_HOME", config.path().string());
  TestApp t;
  // The path holds a space, a dollar sign and a percent sign, each with a special meaning on an
  // Exec line.
  t.app().set_autostart(std::make_shared<platform::XdgAutostart>("/opt/Tavorin Beta/bin/tavorin$HOME%u"));
  t.sign_in("admin");
  const auto entry = config.path() / "autostart" / "tavorin.desktop";

  EXPECT_EQ(t.call_text("get_autostart"), "false");
  ASSERT_EQ(t.call_text("set_autostart", {{"enabled", true}}), "null");
  ASSERT_TRUE(fs::exists(entry));
  // The space needs the quotes. The dollar sign is escaped once for the quoted argument, and that
  // backslash is doubled by the string rules of the file format, so the file holds two backslashes
  // before $HOME. The percent sign is doubled so that %u is not taken as a field code.
  EXPECT_EQ(read_file(entry),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.0\n"
            "Name=Tavorin\n"
            "Exec=\"/opt/Tavorin Beta/bin/tavorin\\\\$HOME%%u\" --autostart\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(t.call_text("get_autostart"), "true");
  // Nothing but the entry is left in the folder, private like every file of the program.
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);
  EXPECT_EQ(fixture::mode_of(entry), 0600);

  ASSERT_EQ(t.call_text("set_autostart", {{"enabled", false}}), "null");
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(t.call_text("get_autostart"), "false");
  EXPECT_EQ(t.call_text("set_autostart", {{"enabled", false}}), "null");  // already gone is fine

  // The desktop may switch the entry off in place.
  ASSERT_EQ(t.call_text("set_autostart", {{"enabled", true}}), "null");
  // The file still exists, so a check for its presence alone would answer "true"; the content has
  // to be read.
  write_file(entry, read_file(entry) + "Hidden=true\n");
  EXPECT_EQ(t.call_text("get_autostart"), "false");
}

TEST(XdgAutostart, WithoutAnAbsoluteConfigHomeUsesTheHomeFolder) {
  TempDir home;
  EnvVar h("HOME", home.path().string());
  // An unset variable and a relative one are treated alike: both fall back to .config under HOME.
  // The last check of the test makes sure the relative value was not joined to the home folder.
  for (std::optional<std::string> xdg : {std::optional<std::string>(), std::optional<std::string>("relative/cfg")}) {
    EnvVar x("XDG_CONFIG_HOME", xdg);
    platform::XdgAutostart a("/usr/bin/tavorin");
    a.enable();
    EXPECT_TRUE(fs::exists(home.path() / ".config" / "autostart" / "tavorin.desktop"));
    EXPECT_TRUE(a.is_enabled());
    a.disable();
    EXPECT_FALSE(a.is_enabled());
  }
  EXPECT_FALSE(fs::exists(home.path() / "relative"));
}

TEST(XdgAutostart, FailuresAreOtherAndLeaveTheRow) {
  TempDir config;
  EnvVar xdg("XDG_CONFIG_HOME", config.path().string());
  TestApp t;
  t.sign_in("admin");
  // Gives the row a known value, so that a write made despite the failure would show as "1".
  db::put_setting(t.pool(), "autostart", "0");

  // The autostart folder cannot be made: a file stands in its place.
  write_file(config.path() / "autostart", "");
  t.app().set_autostart(std::make_shared<platform::XdgAutostart>("/usr/bin/tavorin"));
  auto r = t.call("set_autostart", {{"enabled", true}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value["kind"], "Other");
  EXPECT_EQ(setting(t, "autostart"), "0");
  // Clears the first obstacle, so the second failure can come from the program path alone.
  fs::remove(config.path() / "autostart");

  // A program path that cannot stand on an Exec line.
  t.app().set_autostart(std::make_shared<platform::XdgAutostart>("/usr/bin/tav\norin"));
  r = t.call("set_autostart", {{"enabled", true}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value["kind"], "Other");
  // A path with a line break would split the Exec line in two, so the refusal must leave no entry
  // behind.
  EXPECT_FALSE(fs::exists(config.path() / "autostart" / "tavorin.desktop"));
  EXPECT_EQ(setting(t, "autostart"), "0");
}

// ---- manual synchronisation ------------------------------------------------

namespace {

// Takes events until none arrives for 50 ms, so an empty result costs one such wait. The
// subscription must be made before the command runs, and whatever is taken here is gone from it.
std::vector<platform::Event> drain(std::shared_ptr<platform::EventBus::Subscription>& sub) {
  std::vector<platform::Event> out;
  while (auto e = sub->next(std::chrono::milliseconds(50))) out.push_back(*e);
  return out;
}

// Stands in for the two steps and records how they are run. The installed steps keep a pointer to
// this object, so it must stay alive and in place for as long as manual_sync may be called.
struct SyncHooks {
  std::mutex mu;
  std::vector<std::string> calls;
  // Addresses of the token locks handed to the poll step, kept to check that every run shares the
  // lock of the app state.
  std::vector<std::mutex*> locks;
  bool poll_fails = false;
  bool spv_fails = false;

  // The two ANAF steps as the background subsystem registers them, answering
  // `counts` each.
  const books::Companies* co = nullptr;  // the labels the record answers

  // `with_tokens` holds the ids of the companies the steps apply to. `polled` and `received` are
  // what each step answers for each company, so the totals grow with the number of companies.
  void install(App& app, std::set<std::string> with_tokens, std::int64_t polled = 0, std::int64_t received = 0) {
    // Holds its own copy of the set, because the parameter is gone by the time the steps are
    // asked.
    auto has_tokens = [with_tokens](const std::string& id) { return with_tokens.count(id) > 0; };
    app.hooks().add(hooks::SyncContributor{
        .name = "status_poll",
        .order = 10,
        .counts = hooks::SyncCount::StatusPolls,
        .applies = has_tokens,
        .run = [this, polled](const hooks::SyncContext& cx) -> std::int64_t {
          std::lock_guard lk(mu);
          calls.push_back("poll " + (co ? co->label(cx.company_id) : cx.company_id));
          locks.push_back(&cx.token_lock);
          // The two steps fail with different types, an AppError here and a plain standard
          // exception in the other, so the run must cope with both.
          if (poll_fails) throw AppError::other("ANAF indisponibil");
          return polled;
        }});
    // The higher order makes this step run after the poll for each company. It is the one with
    // marks_sync set, so its success decides whether last_sync_at moves.
    app.hooks().add(hooks::SyncContributor{
        .name = "spv_sync",
        .order = 20,
        .counts = hooks::SyncCount::NewReceived,
        .marks_sync = true,
        .applies = has_tokens,
        .run = [this, received](const hooks::SyncContext& cx) -> std::int64_t {
          std::lock_guard lk(mu);
          calls.push_back("spv " + (co ? co->label(cx.company_id) : cx.company_id) + (cx.use_test_env ? " test" : " prod"));
          if (spv_fails) throw std::runtime_error("timeout");
          return received;
        }});
  }
};

// Holds for tests that leave the clock at its start, as updatedAt is the program's time.
const std::string kZeroResult = R"({"statusPolls":0,"newReceived":0,"updatedAt":)" + std::to_string(kStartUnix) + "}";

}  // namespace

TEST(ManualSync, StepsPerCompanyAndWhatTheRunRecords) {
  // `ok` and `last_sync_moves` are separate because a run can succeed without moving the time: if
  // the poll works and SPV fails, the command answers normally and last_sync_at stays at 100.
  struct Case {
    const char* name;
    bool poll_fails, spv_fails;
    bool ok;
    bool last_sync_moves;
  } cases[] = {
      {"both steps succeed", false, false, true, true},
      {"poll fails, SPV succeeds", true, false, true, true},
      {"poll succeeds, SPV fails", false, true, true, false},
      {"every step fails", true, true, false, false},
  };
  for (auto& c : cases) {
    TestApp t;
    books::Companies co;
    // Beta is added before Alfa, so a run in order of insertion would be noticed. Gama is active
    // but has no tokens; Delta has tokens but is inactive.
    co.add(t, "c2", "Beta SRL");
    co.add(t, "c1", "Alfa SRL");
    co.add(t, "c3", "Gama SRL");
    co.add(t, "c4", "Delta SRL", false);
    db::put_setting(t.pool(), "use_anaf_test_env", "1");
    db::put_setting(t.pool(), "last_sync_at", "100");
    SyncHooks hooks;
    hooks.poll_fails = c.poll_fails;
    hooks.spv_fails = c.spv_fails;
    hooks.co = &co;
    hooks.install(t.app(), co.of({"c1", "c2", "c4"}));
    t.sign_in("operator");
    // Moves the clock away from its start, so the checks can tell the time of the run from the
    // time the app was set up.
    t.advance(std::chrono::seconds(5));
    auto sub = t.app().events().subscribe();

    auto r = t.call("manual_sync");

    // Companies with tokens, by legal name; the inactive one never.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"poll c1", "spv c1 test", "poll c2", "spv c2 test"})) << c.name;
    for (auto* l : hooks.locks) EXPECT_EQ(l, t.state().token_refresh_lock.get()) << c.name;
    const auto events = drain(sub);
    const std::string now = std::to_string(kStartUnix + 5);
    EXPECT_EQ(setting(t, "last_sync_at"), c.last_sync_moves ? now : "100") << c.name;
    if (c.ok) {
      ASSERT_TRUE(r.ok) << c.name;
      const std::string want = R"({"statusPolls":0,"newReceived":0,"updatedAt":)" + now + "}";
      EXPECT_EQ(compact(r.value), want) << c.name;
      ASSERT_EQ(events.size(), 1u) << c.name;
      EXPECT_EQ(events[0].name, "sync_completed");
      EXPECT_EQ(compact(events[0].payload), want) << c.name;
    } else {
      // An error is answered when no step of any company succeeded, and then no event is sent
      // either.
      EXPECT_EQ(compact(r.value), R"({"kind":"Other","message":"Sincronizarea ANAF a eșuat pentru toate companiile."})")
          << c.name;
      EXPECT_TRUE(events.empty()) << c.name;
    }
  }
}

TEST(ManualSync, AFirstLastSyncRowTakesTheProgramClock) {
  TestApp t;
  books::Companies co;
  co.add(t, "c1", "Alfa SRL");
  SyncHooks hooks;
  hooks.install(t.app(), co.of({"c1"}));
  t.advance(std::chrono::seconds(10LL * 366 * 86400));
  t.sign_in("operator");
  ASSERT_TRUE(t.call("manual_sync").ok);
  const std::string now = std::to_string(kStartUnix + 10LL * 366 * 86400);
  EXPECT_EQ(setting(t, "last_sync_at"), now);
  EXPECT_EQ(std::to_string(fixture::q_int(t, "SELECT updated_at FROM settings WHERE key = 'last_sync_at'")), now);
}

TEST(ManualSync, AnswersTheSumOfWhatTheStepsCounted) {
  TestApp t;
  books::Companies co;
  co.add(t, "c1", "Alfa SRL");
  co.add(t, "c2", "Beta SRL");
  co.add(t, "c3", "Gama SRL");
  SyncHooks hooks;
  hooks.install(t.app(), co.of({"c1", "c2"}), 3, 2);
  t.sign_in("contabil");
  auto r = t.call("manual_sync");
  ASSERT_TRUE(r.ok) << r.value;
  // Two companies with tokens give 2 × 3 = 6 polls and 2 × 2 = 4 received; the third has no tokens
  // and adds nothing.
  EXPECT_EQ(compact(r.value), R"({"statusPolls":6,"newReceived":4,"updatedAt":)" + std::to_string(kStartUnix) + "}");
}

TEST(ManualSync, NothingToSynchroniseAnswersZeroWithoutMovingTheTime) {
  struct Case {
    const char* name;
    bool with_company;
    bool hooks_installed;
  } cases[] = {
      {"no active company", false, true},
      {"no company with tokens", true, true},
      {"ANAF steps not built in", true, false},
  };
  for (auto& c : cases) {
    TestApp t;
    books::Companies co;
    if (c.with_company) co.add(t, "c1", "Alfa SRL");
    SyncHooks hooks;
    // With an empty set neither step applies to any company, so both stay registered but unused.
    if (c.hooks_installed) hooks.install(t.app(), {});
    t.sign_in("contabil");
    auto sub = t.app().events().subscribe();
    auto r = t.call("manual_sync");
    ASSERT_TRUE(r.ok) << c.name;
    EXPECT_EQ(compact(r.value), kZeroResult) << c.name;
    // The completion event is sent even when there was nothing to do, with the same zero result as
    // the answer.
    const auto events = drain(sub);
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(compact(events[0].payload), kZeroResult) << c.name;
    EXPECT_TRUE(hooks.calls.empty()) << c.name;
    EXPECT_FALSE(setting(t, "last_sync_at").has_value()) << c.name;
  }
}

TEST(ManualSync, AnUnreadableCompanyListFailsAsDatabase) {
  TestApp t;
  t.sign_in("admin");
  // Done after signing in, so the failure falls in the command's own reading of the companies.
  t.pool().acquire()->exec("ALTER TABLE companies RENAME TO companies_gone");
  auto sub = t.app().events().subscribe();
  auto r = t.call("manual_sync");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value["kind"], "Database");
  EXPECT_TRUE(drain(sub).empty());
}

TEST(ManualSync, ViewerIsRefused) {
  TestApp t;
  t.sign_in("viewer");
  EXPECT_EQ(t.call_text("manual_sync"), R"("FORBIDDEN")");
}

// ---- archive folder --------------------------------------------------------

TEST(ArchiveFolder, ChosenFolderIsCreatedAndOpened) {
  TestApp t;
  auto opener = std::make_shared<platform::RecordingOpener>();
  t.app().set_opener(opener);
  t.sign_in("viewer");
  // Resolved first because the temporary folder may itself lie behind a symbolic link, while the
  // paths given to the opener are compared as exact text.
  const fs::path data = fs::canonical(t.dir());
  const fs::path elsewhere = data / "elsewhere" / "Arhivă nouă" / "2026";
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    fs::path want;
  } cases[] = {
      {"no override", std::nullopt, data / "archive"},
      {"empty override", "", data / "archive"},
      {"override not yet made", elsewhere.string(), elsewhere},
      {"override that exists", elsewhere.string(), elsewhere},
      {"trailing separator", elsewhere.string() + "/", elsewhere},
  };
  std::vector<std::string> want_opened;
  for (auto& c : cases) {
    // Clears the override of the case before, so each case starts from none.
    t.pool().machine_settings()->write("archive_path_override", std::nullopt);
    if (c.stored) db::put_setting(t.pool(), "archive_path_override", *c.stored);
    EXPECT_EQ(t.call_text("open_archive_folder"), "null") << c.name;
    EXPECT_TRUE(fs::is_directory(c.want)) << c.name;
    want_opened.push_back(c.want.string());
  }
  // The exact list shows one opening per case, and that the trailing separator is dropped before
  // the folder is handed over.
  EXPECT_EQ(opener->opened(), want_opened);
}

TEST(ArchiveFolder, AnOverrideThatIsNotAbsoluteAndCanonicalIsRefused) {
  TestApp t;
  auto opener = std::make_shared<platform::RecordingOpener>();
  t.app().set_opener(opener);
  t.sign_in("admin");
  const fs::path data = fs::canonical(t.dir());
  fs::create_directories(data / "real");
  fs::create_directory_symlink(data / "real", data / "link");
  // Relative paths, an unexpanded tilde, dot segments, a doubled separator and a path through a
  // symbolic link: each is refused, not tidied up, and the message repeats it as stored.
  for (std::string stored : {std::string("archive"), std::string("./archive"), std::string("~/archive"),
                             (data / "x" / ".." / ".." / "escape").string(), (data / "." / "dot").string(),
                             (data.string() + "//double"), (data / "link" / "arc").string()}) {
    db::put_setting(t.pool(), "archive_path_override", stored);
    EXPECT_EQ(t.call_text("open_archive_folder"),
              R"({"kind":"Validation","message":"Date invalide: Dosarul arhivei din setări nu este o cale absolută și canonică: )" +
                  stored + R"("})")
        << stored;
  }
  EXPECT_TRUE(opener->opened().empty());
  // A refused path is not created through the link, and the command does not fall back to the
  // default archive folder.
  EXPECT_FALSE(fs::exists(data / "real" / "arc"));
  EXPECT_FALSE(fs::exists(data / "archive"));
}

TEST(ArchiveFolder, FailuresOfTheFolderAndTheOpener) {
  TestApp t;
  auto opener = std::make_shared<platform::RecordingOpener>();
  t.app().set_opener(opener);
  t.sign_in("operator");
  const fs::path data = fs::canonical(t.dir());

  write_file(data / "plain-file", "");
  db::put_setting(t.pool(), "archive_path_override", (data / "plain-file").string());
  EXPECT_EQ(t.call_text("open_archive_folder"), R"({"kind":"Io","message":"Eroare de intrare/ieșire."})");
  // Here the plain file stands where a parent folder should be. This and the case above fail while
  // the folder is being made, so the opener is never asked.
  db::put_setting(t.pool(), "archive_path_override", (data / "plain-file" / "sub").string());
  EXPECT_EQ(t.call_text("open_archive_folder"), R"({"kind":"Io","message":"Eroare de intrare/ieșire."})");
  EXPECT_TRUE(opener->opened().empty());

  db::put_setting(t.pool(), "archive_path_override", "");
  opener->fail_with("no method available for opening");
  EXPECT_EQ(t.call_text("open_archive_folder"), R"({"kind":"Other","message":"no method available for opening"})");
  // The folder is made before the opener runs, so it remains after the opener has failed.
  EXPECT_TRUE(fs::is_directory(data / "archive"));
}

TEST(XdgOpener, PassesTheFolderAsOneArgumentWithoutAShell) {
  TempDir dir;
  const fs::path script = dir.path() / "fake-xdg-open";
  const fs::path log = dir.path() / "args.txt";
  // Writes the number of arguments and the first one to the log, then exits with FAKE_EXIT, or
  // with 0 if that is not set.
  write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + log.string() + "'\nexit \"${FAKE_EXIT:-0}\"\n");
  fs::permissions(script, fs::perms::owner_all);

  TestApp t;
  t.app().set_opener(std::make_shared<platform::XdgOpener>(script.string()));
  t.sign_in("admin");
  // A shell would split this name at its spaces and run the commands inside it. The log must show
  // a count of 1 and the name unchanged, and no "pwned" file may appear.
  const fs::path folder = fs::canonical(dir.path()) / "Arhivă $(touch pwned); `id` 'x'";
  db::put_setting(t.pool(), "archive_path_override", folder.string());
  EXPECT_EQ(t.call_text("open_archive_folder"), "null");
  EXPECT_EQ(read_file(log), "1\n" + folder.string() + "\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(dir.path() / "pwned"));

  {
    // The launcher inherits the test's environment, so this makes the script exit with 4 and the
    // command report that code.
    EnvVar code("FAKE_EXIT", "4");
    EXPECT_EQ(t.call_text("open_archive_folder"),
              R"({"kind":"Other","message":")" + script.string() + R"( a ieșit cu codul 4."})");
  }
  t.app().set_opener(std::make_shared<platform::XdgOpener>((dir.path() / "missing").string()));
  auto r = t.call("open_archive_folder");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value["kind"], "Other");
}

TEST(XdgOpener, ALauncherThatStaysIsLeftRunning) {
  TempDir dir;
  const fs::path script = dir.path() / "slow-open";
  write_file(script, "#!/bin/sh\nsleep 2\n");
  fs::permissions(script, fs::perms::owner_all);
  // The launcher sleeps for 2 seconds but is waited for no longer than 100 ms. One still running
  // by then counts as success, so open() must return without an exception and well before the
  // script ends.
  platform::XdgOpener opener(script.string(), std::chrono::milliseconds(100));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(opener.open("/tmp"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}
