// The pure parts of the command layer: error texts, identifiers, the idle
// timeout, the role rules and the support e-mail link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <thread>

#include "support/log.h"
#include "commands/families.h"
#include "commands/registry.h"
#include "error/app_error.h"
#include "support/clock.h"
#include "app/serve.h"
#include "support/ids.h"
#include "support/text.h"

using namespace tavorin;

namespace {

// Collects the log events raised while it lives. The observer holds this object's address, so an
// instance must stay where it was built: a copy would share the id, and its destructor would
// remove the observer the first one still needs.
struct LogCapture {
  std::vector<std::pair<log::Level, std::string>> events;
  int id;
  LogCapture() {
    id = log::add_observer([this](log::Level l, std::string_view, std::string_view m, const log::Fields& f) {
      std::string line(m);
      // Fields are appended as " key=value", which lets a test look for kind=Database or
      // detail=... in the same string as the message.
      for (auto& [k, v] : f) line += " " + k + "=" + v;
      events.emplace_back(l, line);
    });
  }
  ~LogCapture() { log::remove_observer(id); }
  int errors() const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [](auto& e) { return e.first == log::Level::Error; }));
  }
};

}  // namespace

// The last column splits the kinds in two. Those whose detail is replaced by a fixed text must log
// exactly one Error event, as that is where the detail survives; those that show their own text to
// the client log none.
TEST(AppError, SerialisesKindAndClientMessage) {
  using K = AppError::Kind;
  struct Case {
    AppError err;
    const char* json;
    int error_events;
  } cases[] = {
      {AppError::not_found(), R"({"kind":"NotFound","message":"Înregistrare inexistentă"})", 0},
      {AppError::validation("CUI lipsă"), R"({"kind":"Validation","message":"Date invalide: CUI lipsă"})", 0},
      {AppError::validation(""), R"({"kind":"Validation","message":"Date invalide: "})", 0},
      {AppError::other(""), R"({"kind":"Other","message":""})", 0},
      {AppError::other("ANAF a refuzat"), R"({"kind":"Other","message":"ANAF a refuzat"})", 0},
      {AppError(K::Conflict, "x"), R"({"kind":"Conflict","message":"Conflict: x"})", 0},
      {AppError(K::Xml, "x"), R"({"kind":"Xml","message":"XML: x"})", 0},
      {AppError(K::Pdf, "x"), R"({"kind":"Pdf","message":"PDF: x"})", 0},
      {AppError(K::Xlsx, "x"), R"({"kind":"Xlsx","message":"Excel: x"})", 0},
      {AppError(K::Archive, "x"), R"({"kind":"Archive","message":"Arhivă: x"})", 0},
      {AppError::database("no such table: x"),
       R"({"kind":"Database","message":"Eroare la accesarea bazei de date."})", 1},
      {AppError::migration("bad"), R"({"kind":"Migration","message":"Eroare la accesarea bazei de date."})", 1},
      {AppError::io("denied"), R"({"kind":"Io","message":"Eroare de intrare/ieșire."})", 1},
      {AppError::json("eof"), R"({"kind":"Json","message":"Eroare la procesarea datelor."})", 1},
      {AppError::shell("gone"), R"({"kind":"Shell","message":"Eroare internă a aplicației."})", 1},
      {AppError::session_expired("Sesiune expirată."),
       R"({"kind":"SessionExpired","message":"Sesiune expirată."})", 0},
  };
  for (auto& c : cases) {
    // A new capture for each case starts the count at zero, and it is removed at the end of the
    // iteration, so one case's event cannot count for the next.
    LogCapture cap;
    EXPECT_EQ(compact(serialize_app_error(c.err)), c.json);
    EXPECT_EQ(cap.errors(), c.error_events) << c.json;
  }
}

TEST(AppError, MaskedDetailGoesToTheLogOnly) {
  LogCapture cap;
  auto j = serialize_app_error(AppError::database("UNIQUE constraint failed: users.username"));
  EXPECT_EQ(j.dump().find("UNIQUE"), std::string::npos);
  // ASSERT, because the lines below read events[0], which would be out of range if nothing was
  // logged. They also require the masked error to be the first event of any level.
  ASSERT_EQ(cap.errors(), 1);
  EXPECT_NE(cap.events[0].second.find("internal error (masked for client)"), std::string::npos);
  EXPECT_NE(cap.events[0].second.find("kind=Database"), std::string::npos);
  EXPECT_NE(cap.events[0].second.find("detail=Eroare bază de date: UNIQUE constraint failed"), std::string::npos);
}

TEST(AppError, DebugForm) {
  EXPECT_EQ(AppError::not_found().debug(), "NotFound");
  // The text is shown in quotes and a quote inside it is escaped, so a\"b does not end the string
  // early; a kind without text prints its bare name.
  EXPECT_EQ(AppError::validation("a\"b").debug(), "Validation(\"a\\\"b\")");
}

// Makes ids far faster than one per millisecond, so many share a timestamp and the order must come
// from more than the time. is_sorted would accept equal neighbours; the set above it rules those
// out.
TEST(RecordIds, FormVersionVariantAndOrder) {
  std::vector<std::string> ids;
  for (int i = 0; i < 5000; ++i) ids.push_back(new_id());
  std::set<std::string> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size());
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  for (auto& id : ids) {
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[8], '-');
    EXPECT_EQ(id[13], '-');
    EXPECT_EQ(id[18], '-');
    EXPECT_EQ(id[23], '-');
    // In a UUID, index 14 is the version digit, here 7 for the time-ordered kind. Index 19 holds
    // the variant, whose top two bits are 10, which leaves 8, 9, a or b.
    EXPECT_EQ(id[14], '7');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos);
  }
}

// Ids made in the same run share their first eight digits (the time); the
// short form people see must still tell them apart.
TEST(RecordIds, ShortFormIsTheRandomTail) {
  std::set<std::string> heads, shorts;
  for (int i = 0; i < 2000; ++i) {
    const auto id = new_id();
    heads.insert(id.substr(0, 8));
    shorts.insert(short_id(id));
  }
  // Eight hex digits are the upper 32 of the 48 timestamp bits, so they change once every 65536
  // ms. A short run can cross one such boundary, hence two heads are allowed and not just one.
  EXPECT_LE(heads.size(), 2u);
  EXPECT_EQ(shorts.size(), 2000u);
  struct Case {
    const char* id;
    bool upper;
    // Hyphens are dropped before the last eight characters are taken, so "ab-cd" gives "abcd"
    // whole. The flag sets the case both ways: false also lowers an id that came in capitals.
    const char* want;
  } cases[] = {{"019b2c4e-8f1a-7d23-9c4b-5e6f7a8b9c0d", false, "7a8b9c0d"},
               {"019b2c4e-8f1a-7d23-9c4b-5e6fabcdef12", true, "ABCDEF12"},
               {"019B2C4E-8F1A-7D23-9C4B-5E6FABCDEF12", false, "abcdef12"},
               {"ab-cd", false, "abcd"},
               {"", true, ""}};
  for (const auto& c : cases) EXPECT_EQ(short_id(c.id, c.upper), c.want) << c.id;
}

// Steps the clock back by a minute between two ids. The second must still sort after the first, so
// the generator cannot take its time from the clock alone; plain string comparison works because
// the time comes first in fixed-width lower-case hex.
TEST(RecordIds, StayOrderedWhenTheClockGoesBack) {
  auto vc = std::make_shared<VirtualClock>(Clock::time_point(std::chrono::seconds(2000000000)));
  set_clock(vc);
  const auto a = new_id();
  vc->advance(std::chrono::milliseconds(-60000));
  const auto b = new_id();
  const auto c = new_id();
  // The clock is global, so it is taken off before the checks and later tests do not run on the
  // virtual one.
  set_clock(nullptr);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
}

// 999 ms is still second 0, and one second more, 1999 ms, is second 1. A time before 1970 does not
// come out negative: -5 s reads as 0.
TEST(Clock, NowUnixRoundsDown) {
  auto vc = std::make_shared<VirtualClock>(Clock::time_point(std::chrono::milliseconds(999)));
  set_clock(vc);
  EXPECT_EQ(now_unix(), 0);
  vc->advance(std::chrono::seconds(1));
  EXPECT_EQ(now_unix(), 1);
  vc->set(Clock::time_point(std::chrono::seconds(-5)));
  EXPECT_EQ(now_unix(), 0);
  set_clock(nullptr);
}

// A walk starts the program on a day of its own: the clock runs that far from
// the system's, in real time; the offset on the command line must be a whole
// number of milliseconds.
TEST(Clock, TheShiftedClockRunsFromItsOffsetInRealTime) {
  const auto day = std::chrono::hours(24);
  ShiftedClock shifted(std::chrono::duration_cast<std::chrono::milliseconds>(-day));
  // Reading the system clock on both sides of the shifted one brackets the expected value, so the
  // check needs no tolerance however long the thread is held up between the calls.
  const auto before = std::chrono::system_clock::now();
  const auto at = shifted.now();
  const auto after = std::chrono::system_clock::now();
  EXPECT_LE(before - day, at);
  EXPECT_LE(at, after - day);
  shifted.sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(shifted.now() - at, std::chrono::milliseconds(20));

  // Starts as true so that the check below proves "serve" itself turned it off.
  bool desktop = true;
  const auto o = parse_command_line({"serve", "--clock-offset-ms", "-86400000"}, desktop);
  ASSERT_TRUE(o.has_value());
  EXPECT_FALSE(desktop);
  EXPECT_EQ(o->clock_offset_ms, -86400000LL);
  // Each of these refuses the whole command line instead of falling back to no offset; the last
  // one has only digits but does not fit in 64 bits.
  for (const char* bad : {"", "1.5", "12h", "99999999999999999999"})
    EXPECT_FALSE(parse_command_line({"serve", "--clock-offset-ms", bad}, desktop).has_value()) << bad;
  // Without the option the offset is absent, not zero, so a caller can tell the two apart.
  EXPECT_FALSE(parse_command_line({"serve"}, desktop)->clock_offset_ms.has_value());
}

// The whole value must be a positive number that fits in 64 bits, with an optional leading plus;
// otherwise the timeout is 900 seconds. Blanks are not trimmed, zero does not switch the timeout
// off, and the largest accepted value is 9223372036854775807, one more giving 900.
TEST(IdleTimeout, ReadFromTheEnvironment) {
  struct Case {
    const char* value;
    std::int64_t want;
  } cases[] = {
      {nullptr, 900}, {"60", 60},   {"+60", 60},  {" 60", 900}, {"60 ", 900}, {"60s", 900},
      {"", 900},      {"+", 900},   {"-", 900},   {"0", 900},   {"-5", 900},  {"9223372036854775808", 900},
      {"9223372036854775807", 9223372036854775807LL},
  };
  for (auto& c : cases) {
    if (c.value)
      setenv("TAVORIN_IDLE_TIMEOUT_SECS", c.value, 1);
    else
      unsetenv("TAVORIN_IDLE_TIMEOUT_SECS");
    EXPECT_EQ(cmd::idle_timeout_secs(), c.want) << (c.value ? c.value : "(unset)");
  }
  // The environment belongs to the whole process, so the variable is removed for the tests that
  // run after this one.
  unsetenv("TAVORIN_IDLE_TIMEOUT_SECS");
}

// The role is worked out from the command's name. A prefix alone does not settle it: export_report
// is open to viewers while export_backup stops at kRoleContabil. A name that fits no rule gets
// kRoleOperator, but one starting with get_ counts as a read and gets kRoleViewer.
TEST(RoleRules, LastAllowedRole) {
  struct Case {
    const char* name;
    std::uint8_t last;
  } cases[] = {
      {"create_user", kRoleAdmin},         {"list_users", kRoleAdmin},
      {"export_d300_official", kRoleContabil}, {"export_backup", kRoleContabil},
      {"compute_fx_revaluation", kRoleContabil}, {"preview_saft_official_xml", kRoleContabil},
      {"delete_invoice", kRoleContabil},   {"anaf_submit_invoice", kRoleContabil},
      {"create_invoice_draft", kRoleOperator}, {"storno_invoice", kRoleOperator},
      {"build_feedback_mailto", kRoleOperator}, {"manual_sync", kRoleOperator},
      {"trial_balance", kRoleViewer},      {"export_report", kRoleViewer},
      {"open_archive_folder", kRoleViewer}, {"get_db_path", kRoleViewer},
      {"list_invoices", kRoleViewer},      {"unread_notification_count", kRoleViewer},
      {"not_a_command_at_all", kRoleOperator}, {"get_something_new", kRoleViewer},
  };
  for (auto& c : cases) EXPECT_EQ(cmd::last_allowed_role(c.name), c.last) << c.name;
}

// The user's message is trimmed and set above the diagnostics with a blank line between. The & and
// = of a log line must be percent-encoded, or the mail program would take the rest of the line for
// another parameter of the link.
TEST(FeedbackMail, BodySubjectAndEncoding) {
  cmd::DiagnosticReport r{"0.7.16", "linux", "x86_64", {"a b", "x=y&z?"}};
  const auto link = cmd::build_feedback_body(r, std::string("  Salut  "), "/logs");
  const std::string prefix = "mailto:suport@merovan.ro?subject=%5BTavorin%20v0.7.16%5D%20Feedback&body=";
  ASSERT_EQ(link.substr(0, prefix.size()), prefix);
  const auto body = link.substr(prefix.size());
  EXPECT_EQ(body,
            "Salut%0A%0A---%0ADiagnostic%3A%0AApp%3A%20Tavorin%200.7.16%0AOS%3A%20linux%2Fx86_64%0A%0A"
            "Log%20tail%20%28last%2050%29%3A%0Aa%20b%0Ax%3Dy%26z%3F%0A");
  // A missing, empty or blank message leaves no gap: the body then starts at the dashes.
  for (auto msg : {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(" \t ")})
    EXPECT_NE(cmd::build_feedback_body(r, msg, "/logs").find("&body=---%0A"), std::string::npos);
}

TEST(FeedbackMail, CutsAtACharacterBoundaryWithinTheByteLimit) {
  // Undoes the percent-encoding, since the limit counts the bytes of the text and not those of the
  // longer encoded link. Two digits are consumed here and the loop's own step passes the third
  // character.
  auto decoded_body = [](const std::string& link) {
    auto b = link.substr(link.find("&body=") + 6);
    std::string out;
    for (size_t i = 0; i < b.size(); ++i) {
      if (b[i] == '%') {
        out.push_back(static_cast<char>(std::stoi(b.substr(i + 1, 2), nullptr, 16)));
        i += 2;
      } else {
        out.push_back(b[i]);
      }
    }
    return out;
  };
  const std::string note_head = "\n[…truncat — trimite logs manual din /logs]";

  // 50 lines of 40 ASCII characters: well over the limit.
  cmd::DiagnosticReport ascii{"1", "o", "a", std::vector<std::string>(50, std::string(40, 'x'))};
  auto body = decoded_body(cmd::build_feedback_body(ascii, std::nullopt, "/logs"));
  ASSERT_GT(body.size(), note_head.size());
  EXPECT_EQ(body.substr(body.size() - note_head.size()), note_head);
  // The note comes on top of the 1900 bytes, so the limit applies to the text before it.
  EXPECT_EQ(body.size() - note_head.size(), 1900u);

  // Two-byte letters: the cut never splits one, and stays within 1900 bytes.
  cmd::DiagnosticReport wide{"1", "o", "a", std::vector<std::string>(40, std::string(20, 'x') + "ăîșțâăîșțâăîșțâăîșțâ")};
  body = decoded_body(cmd::build_feedback_body(wide, std::nullopt, "/logs"));
  const auto kept = body.substr(0, body.size() - note_head.size());
  EXPECT_LE(kept.size(), 1900u);
  // Stepping back to a character boundary may cost one byte here, never more.
  EXPECT_GE(kept.size(), 1899u);
  EXPECT_TRUE(text::valid_utf8(kept));

  // Exactly at the limit: untouched.
  const std::string head = "---\nDiagnostic:\nApp: Tavorin 1\nOS: o/a\n\nLog tail (last 50):\n";
  // The 1 taken off is for the line feed written after the log line, which brings the body to
  // exactly 1900.
  cmd::DiagnosticReport exact{"1", "o", "a", {std::string(1900 - head.size() - 1, 'y')}};
  body = decoded_body(cmd::build_feedback_body(exact, std::nullopt, "/logs"));
  EXPECT_EQ(body.size(), 1900u);
  EXPECT_EQ(body.find("truncat"), std::string::npos);
}

TEST(LogFilter, Directives) {
  log::Filter f;
  // A bare level applies to every target, and target=level overrides it for that target and those
  // below it. The match ends at a "::" boundary: anaf::client gets debug, while anafx shares the
  // letters only and stays at warn.
  ASSERT_TRUE(log::Filter::parse("warn,rovendra_desktop_lib::anaf=debug", f));
  EXPECT_FALSE(f.enabled("rovendra_desktop_lib", log::Level::Info));
  EXPECT_TRUE(f.enabled("rovendra_desktop_lib::anaf::client", log::Level::Debug));
  EXPECT_FALSE(f.enabled("rovendra_desktop_lib::anafx", log::Level::Debug));
  // Refused are an empty text, a second equals sign, an unknown level and a blank inside a target.
  for (auto bad : {"", "a=b=c", "x=noisy", "bad target=info"}) {
    log::Filter g;
    EXPECT_FALSE(log::Filter::parse(bad, g)) << bad;
  }
  auto d = log::Filter::defaults();
  EXPECT_TRUE(d.enabled("rovendra_desktop_lib", log::Level::Info));
  EXPECT_FALSE(d.enabled("rovendra_desktop_lib", log::Level::Debug));
  // The defaults hold db::sql to warnings although its parent logs at Info, so the more specific
  // target wins.
  EXPECT_FALSE(d.enabled("rovendra_desktop_lib::db::sql", log::Level::Info));
  EXPECT_TRUE(d.enabled("rovendra_desktop_lib::db::sql", log::Level::Warn));
}
