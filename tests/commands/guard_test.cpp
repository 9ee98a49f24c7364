// The road of a command through the guard and the dispatcher, as the page
// sees it: answers compared as the JSON text the bridge sends.
#include <gtest/gtest.h>

#include <cstdlib>

#include "commands/registry.h"
#include "support/app_fixture.h"

using namespace tavorin;
using fixture::TestApp;

namespace {
// The reply is a JSON string whose content is itself JSON text, hence the escaped inner quotes.
// The other guard refusals compared here are bare words such as FORBIDDEN. The comparison is on
// the whole text, so a change of wording, key order or accents breaks it.
constexpr const char* kExpired =
    R"("{\"kind\":\"SessionExpired\",\"message\":\"Sesiunea a expirat din cauza inactivității. Vă rugăm să vă autentificați din nou.\"}")";

// Clears the variable on entry, so a value set in the shell that runs the tests cannot change the
// limit, and again on exit, so a case's value does not reach later tests in the same process. The
// destructor also runs when an assertion leaves the test early.
struct EnvGuard {
  EnvGuard() { unsetenv("TAVORIN_IDLE_TIMEOUT_SECS"); }
  ~EnvGuard() { unsetenv("TAVORIN_IDLE_TIMEOUT_SECS"); }
};
}  // namespace

TEST(Guard, PublicCommandsPassWithoutStateOrSession) {
  TestApp t(false);  // start-up not run: no AppState
  auto r = t.call("get_app_info");
  ASSERT_TRUE(r.ok) << r.value;
  // The reply carries an absolute, normalised path, so the fixture's folder is brought to the same
  // form before the texts are compared.
  const auto dir = std::filesystem::absolute(t.dir()).lexically_normal().string();
  EXPECT_EQ(compact(r.value), R"({"name":"Tavorin","version":"0.7.16","dbPath":")" + dir +
                                  R"(/data.db","appDataDir":")" + dir + R"("})");
  // Public commands reach their handler without state; one that needs the state
  // cannot take that parameter and says so.
  EXPECT_EQ(t.call_text("auth_status"),
            R"("state not managed for field `state` on command `auth_status`. You must call `.manage()` before using this command")");
}

TEST(Guard, WithoutStateEveryGuardedCommandIsServiceUnavailable) {
  TestApp t(false);
  // The unknown name is in the list on purpose: the missing state is answered before the name is
  // looked up, so it gets the same reply as real commands and not a "not found" text.
  for (auto name : {"get_db_path", "list_invoices", "create_user", "no_such_command"})
    EXPECT_EQ(t.call_text(name), R"("SERVICE_UNAVAILABLE")") << name;
}

TEST(Guard, NoSessionIsUnauthorized) {
  TestApp t;
  EXPECT_EQ(t.call_text("get_db_path"), R"("UNAUTHORIZED")");
  // A refused call without a session must not count as activity, so the stamp stays at zero.
  EXPECT_EQ(t.state().session->snapshot().last_activity, 0);
}

TEST(Guard, IdleTimeoutBoundary) {
  EnvGuard env;
  TestApp t;
  t.sign_in("admin");
  t.advance(std::chrono::seconds(900));
  EXPECT_TRUE(t.call("get_db_path").ok);  // exactly 900 s: passes and refreshes
  EXPECT_EQ(t.state().session->snapshot().last_activity, fixture::kStartUnix + 900);
  // Counted from the refresh above, not from the sign-in: the clock now stands 1801 s after the
  // start, but the idle time is 901 s, one second over the limit.
  t.advance(std::chrono::seconds(901));
  EXPECT_EQ(t.call_text("get_db_path"), kExpired);
  auto s = t.state().session->snapshot();
  EXPECT_FALSE(s.active);
  EXPECT_EQ(s.role, kRoleNone);
  EXPECT_EQ(s.last_activity, 0);
  EXPECT_FALSE(s.user_id.has_value());  // the ended session keeps no user behind it
  // The expiry is told once. That call ended the session, so the next one finds none and gets the
  // plain refusal.
  EXPECT_EQ(t.call_text("get_db_path"), R"("UNAUTHORIZED")");
}

TEST(Guard, IdleTimeoutFromTheEnvironment) {
  EnvGuard env;
  struct Case {
    const char* value;
    int ok_after;
    // Seconds after the successful call at ok_after, which restarts the idle time. With "60" the
    // calls come at 60 s and 121 s after sign-in. A leading plus is accepted, while zero, a
    // negative number and text that is no number leave the limit at 900.
    int expired_after;
  } cases[] = {{"60", 60, 61}, {"+60", 60, 61}, {"0", 900, 901}, {"-1", 900, 901}, {"abc", 900, 901}};
  for (auto& c : cases) {
    // Set before the app is built, and each case has its own app, so no session or clock carries
    // over from the case before.
    setenv("TAVORIN_IDLE_TIMEOUT_SECS", c.value, 1);
    TestApp t;
    t.sign_in("viewer");
    t.advance(std::chrono::seconds(c.ok_after));
    EXPECT_TRUE(t.call("get_db_path").ok) << c.value;
    t.advance(std::chrono::seconds(c.expired_after));
    EXPECT_EQ(t.call_text("get_db_path"), kExpired) << c.value;
  }
}

TEST(Guard, ForbiddenStillRefreshesActivity) {
  TestApp t;
  t.sign_in("viewer");
  t.advance(std::chrono::seconds(100));
  EXPECT_EQ(t.call_text("create_invoice_draft"), R"("FORBIDDEN")");
  // The idle check and its refresh come before the role check, so a user who is refused a command
  // still keeps the session alive.
  EXPECT_EQ(t.state().session->snapshot().last_activity, fixture::kStartUnix + 100);
}

TEST(Guard, RolesAgainstTheRules) {
  struct Case {
    const char* role;
    const char* command;
    // False means only that the role check lets the call through. The calls carry no arguments, so
    // a permitted command may still answer with another error.
    bool forbidden;
  } cases[] = {
      {"viewer", "create_invoice_draft", true}, {"viewer", "build_feedback_mailto", true},
      {"viewer", "list_users", true},           {"viewer", "trial_balance", false},
      {"viewer", "export_report", false},       {"viewer", "open_archive_folder", false},
      {"viewer", "get_db_path", false},         {"operator", "create_invoice_draft", false},
      {"operator", "storno_invoice", false},    {"operator", "delete_invoice", true},
      {"operator", "anaf_submit_invoice", true}, {"operator", "export_d300_official", true},
      {"contabil", "delete_invoice", false},    {"contabil", "export_d300_official", false},
      {"contabil", "create_user", true},        {"contabil", "update_user", true},
      {"contabil", "reset_password", true},     {"contabil", "list_users", true},
      {"admin", "list_users", false},           {"admin", "wipe_all_data", false},
      {"auditor", "create_invoice_draft", true},  // an unknown role text counts as viewer
      {"auditor", "get_db_path", false},
  };
  TestApp t;
  for (auto& c : cases) {
    t.sign_in(c.role);
    EXPECT_EQ(t.call_text(c.command) == R"("FORBIDDEN")", c.forbidden) << c.role << " " << c.command;
  }
}

TEST(Dispatcher, ExactNamesOnly) {
  TestApp t;
  t.sign_in("admin");
  EXPECT_TRUE(t.call("get_db_path").ok);
  const std::string long_name(35, 'a');
  // Each name is a near miss: other case, a trailing space, hyphens, a mere prefix. None is
  // trimmed or folded into a real command, and the reply repeats the name exactly as it came,
  // trailing space included.
  for (std::string name : {std::string("GET_DB_PATH"), std::string("get_db_path "), std::string("get-db-path"),
                           std::string("get_d"), long_name})
    EXPECT_EQ(t.call_text(name), "\"Command " + name + " not found\"");
}

TEST(Dispatcher, ArgumentTexts) {
  TestApp t;
  t.sign_in("admin");
  const Json report = {{"appVersion", "0.7.16"}, {"os", "linux"}, {"arch", "x86_64"}, {"logTail", Json::array()}};
  // Each case breaks one thing in an otherwise acceptable call. A misspelt key counts as an absent
  // one, so "report_" gets the same text as no arguments at all. A gap inside the report names the
  // inner field, here arch.
  struct Case {
    Json args;
    const char* want;
  } cases[] = {
      {Json::object(),
       R"("invalid args `report` for command `build_feedback_mailto`: command build_feedback_mailto missing required key report")"},
      {{{"report_", report}},
       R"("invalid args `report` for command `build_feedback_mailto`: command build_feedback_mailto missing required key report")"},
      {{{"report", 5}},
       R"("invalid args `report` for command `build_feedback_mailto`: invalid type: integer `5`, expected struct DiagnosticReport")"},
      {{{"report", {{"appVersion", "1"}, {"os", "l"}, {"logTail", Json::array()}}}},
       R"("invalid args `report` for command `build_feedback_mailto`: missing field `arch`")"},
      {{{"report", report}, {"userMessage", 2.5}},
       R"("invalid args `userMessage` for command `build_feedback_mailto`: invalid type: floating point `2.5`, expected a string")"},
  };
  for (auto& c : cases) EXPECT_EQ(t.call_text("build_feedback_mailto", c.args), c.want) << c.args;

  // null and absent optional arguments, and extra keys, change nothing.
  auto a = t.call_text("build_feedback_mailto", {{"report", report}});
  EXPECT_EQ(t.call_text("build_feedback_mailto", {{"report", report}, {"userMessage", nullptr}, {"x", 1}}), a);
  Json extra = report;
  extra["later"] = "ignored";
  EXPECT_EQ(t.call_text("build_feedback_mailto", {{"report", extra}}), a);
}

// Whole numbers outside their argument's type are refused by the reader, as the
// page's JSON text arrives: never wrapped into another value.
TEST(Dispatcher, IntegersOutsideTheirTypeAreRefused) {
  TestApp t;
  t.sign_in("admin");
  const std::string co = t.add_company("RO12345674", "Firma Mea SRL");
  // Sends the body as text, so the digits and notation under test reach the command's reader
  // unchanged instead of first becoming a C++ number here.
  auto raw = [&](const char* name, const std::string& body) {
    return cmd::wire_text(cmd::invoke_raw(t.app(), name, body));
  };
  const std::string vat = "invalid args `year` for command `vat_registration_status`: ";
  const std::string contact = "invalid args `input` for command `create_contact`: ";
  const std::string page = "invalid args `filter` for command `list_invoices`: ";
  auto year = [&](const char* v) { return R"({"companyId":")" + co + R"(","year":)" + v + "}"; };
  auto term = [&](const char* v) {
    return R"({"input":{"companyId":")" + co + R"(","contactType":"CUSTOMER","legalName":"P","paymentTermDays":)" + v +
           "}}";
  };
  auto offset = [&](const char* v) { return R"({"filter":{"companyId":")" + co + R"(","page":{"offset":)" + v + R"(,"limit":5}}})"; };
  // The values sit just past a type's end or far beyond it: 2147483648 is one more than an i32
  // holds, 9223372036854775808 one more than an i64. Cut to 32 bits, 18446744073709551615 would
  // turn into -1, which is why the refusal must quote the original digits. Notation counts too:
  // 1e3 is whole in value but is read as floating point and reported as 1000.0.
  struct Case {
    const char* name;
    std::string body, want;
  } cases[] = {
      {"vat_registration_status", year("18446744073709551615"),
       vat + "invalid value: integer `18446744073709551615`, expected i32"},
      {"vat_registration_status", year("9223372036854775808"),
       vat + "invalid value: integer `9223372036854775808`, expected i32"},
      {"vat_registration_status", year("2147483648"), vat + "invalid value: integer `2147483648`, expected i32"},
      {"vat_registration_status", year("-2147483649"), vat + "invalid value: integer `-2147483649`, expected i32"},
      {"vat_registration_status", year("-9223372036854775808"),
       vat + "invalid value: integer `-9223372036854775808`, expected i32"},
      {"vat_registration_status", year("2026.0"), vat + "invalid type: floating point `2026.0`, expected i32"},
      {"vat_registration_status", year("1e3"), vat + "invalid type: floating point `1000.0`, expected i32"},
      {"create_contact", term("9223372036854775808"),
       contact + "invalid value: integer `9223372036854775808`, expected i64"},
      {"create_contact", term("18446744073709551615"),
       contact + "invalid value: integer `18446744073709551615`, expected i64"},
      {"list_invoices", offset("9223372036854775808"),
       page + "invalid value: integer `9223372036854775808`, expected i64"},
  };
  // The expected text is dumped as JSON so that it gains the quotes and escapes of the wire form.
  for (auto& c : cases) EXPECT_EQ(raw(c.name, c.body), Json(c.want).dump()) << c.body;
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM contacts"), 0);

  // The ends of each range are taken as they are.
  // (a year at the ends of its type is no year: refused by name, not by the decoder)
  EXPECT_NE(raw("vat_registration_status", year("2147483647")).find("Anul 2147483647 trebuie"), std::string::npos);
  EXPECT_NE(raw("vat_registration_status", year("-2147483648")).find("Anul -2147483648 trebuie"), std::string::npos);
  // A whole number the type holds but no payment term can be is read, then
  // refused by the command's declaration, naming the field; nothing is stored.
  const std::string term_max = raw("create_contact", term("9223372036854775807"));
  // Two checks separate the stages: no decoder message means the number was read as an i64, and
  // the field's label below shows that the later validation refused it.
  EXPECT_EQ(term_max.find("invalid value"), std::string::npos) << term_max;
  EXPECT_NE(term_max.find("Termen de plată (zile)"), std::string::npos) << term_max;
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM contacts"), 0);
}

TEST(SystemCommands, CsvTemplates) {
  TestApp t;
  t.sign_in("viewer");
  auto inv = t.call("get_invoices_csv_template");
  ASSERT_TRUE(inv.ok);
  const auto s = inv.value.get<std::string>();
  // The size is in bytes, so an accented letter would count as more than one. Any edit to the
  // template text has to be matched here.
  EXPECT_EQ(s.size(), 220u);
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 2);
  EXPECT_EQ(s.back(), '\n');
  auto con = t.call("get_contacts_csv_template").value.get<std::string>();
  // The text up to the first newline is the header, so this fixes both the column names and their
  // order.
  EXPECT_EQ(con.substr(0, con.find('\n')), "type;cui;name;address;city;county;email;phone");
  EXPECT_EQ(std::count(con.begin(), con.end(), '\n'), 2);
}

TEST(SystemCommands, DataFolderIsCreated) {
  TestApp t(false);
  // Removed after the app is built and with start-up not run, so the folder can exist again only
  // if the command below creates it.
  std::filesystem::remove_all(t.dir());
  auto r = t.call("get_app_info");
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(std::filesystem::is_directory(t.dir()));
}
