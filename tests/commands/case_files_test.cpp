// Runs every tests/cases/*.case file against a fresh backend, along the
// in-process road of the bridge (guard, dispatcher, handler). One line, one
// step; full-line `#` comments and blank lines are passed over:
//
//   as <role>                       a signed-in session (admin, contabil, operator, viewer); `as none` ends it
//   company <var> <cui> <name…>     a company made through create_company; its id in $var
//   advance <seconds>               moves the virtual clock
//   call <command> [<json args>]    calls the command ({} when the arguments are left out)
//   ok [<json>]                     the last call succeeded (with exactly this value)
//   has <json>                      it succeeded, and its value holds what is given (objects: the keys given)
//   err <json>                      it was refused with exactly this value ("FORBIDDEN", {"kind":…})
//   invalid <text>                  it was refused as Validation with "Date invalide: <text>"
//   contains <text>                 it succeeded with a text answer (an XML document) holding <text>
//   lacks <text>                    it succeeded with a text answer that does not hold <text>
//   capture <var> <json pointer>    keeps a value of the last reply as $var ("/id"; "" for the whole value)
//   count <n> <SQL>                 the query's one number is n
//   received <var> <company var> <json>
//                                   a supplier's UBL invoice put in the fake ANAF's SPV inbox of the
//                                   company, then read by anaf_sync_spv; the received invoice's id in $var.
//                                   {"from": cui, "name", "number", "date", "currency", "rate",
//                                    "lines": [[name, net, rate, category], …]}
//   exec <SQL>                      runs a statement: what no command makes (old rows, states no command reaches)
//
// `$var` in JSON stands for the kept value's JSON ({"companyId": $co}); in SQL,
// for its text without quotes. Every call is followed by its expected reply.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "anaf/token_keychain.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "support/app_fixture.h"
#include "support/books/invoices.h"
#include "support/clock.h"
#include "support/test_paths.h"

using namespace tavorin;
using fixture::TestApp;
namespace fs = std::filesystem;

namespace {

fs::path cases_dir() { return fs::path(TAVORIN_SOURCE_DIR) / "tests" / "cases"; }

std::vector<std::string> case_files() {
  std::vector<std::string> out;
  if (fs::is_directory(cases_dir()))
    for (auto& e : fs::directory_iterator(cases_dir()))
      if (e.is_regular_file() && e.path().extension() == ".case") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::pair<std::string, std::string> head_and_rest(const std::string& line) {
  const auto sp = line.find_first_of(" \t");
  if (sp == std::string::npos) return {line, ""};
  const auto rest = line.find_first_not_of(" \t", sp);
  return {line.substr(0, sp), rest == std::string::npos ? "" : line.substr(rest)};
}

// Whether `have` holds `want`: objects by the keys of `want`, arrays element
// by element with the same length, anything else equal.
bool holds(const Json& have, const Json& want, std::string& where) {
  if (want.is_object()) {
    if (!have.is_object()) return false;
    for (auto& [k, v] : want.items()) {
      auto it = have.find(k);
      if (it == have.end()) {
        where = "/" + k + " missing";
        return false;
      }
      if (!holds(*it, v, where)) {
        where = "/" + k + where;
        return false;
      }
    }
    return true;
  }
  if (want.is_array()) {
    if (!have.is_array() || have.size() != want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i)
      if (!holds(have[i], want[i], where)) {
        where = "/" + std::to_string(i) + where;
        return false;
      }
    return true;
  }
  return have == want;
}

// The fake ANAF a case's `received` lines reach, started on the first; the
// variables it sets are put back when the case ends.
class SpvInbox {
 public:
  ~SpvInbox() {
    if (!anaf_) return;
    anaf_.reset();
    platform::set_credential_store(nullptr);
    for (const auto& [name, before] : saved_)
      if (before) setenv(name.c_str(), before->c_str(), 1);
      else unsetenv(name.c_str());
  }
  // The fake, with the company signed in to it.
  fakes::FakeAnaf& for_company(TestApp& t, const std::string& company_id) {
    if (!anaf_) {
      for (const char* n : {"TAVORIN_ANAF_TIMEOUT_MS", "TAVORIN_ANAF_API_ROOT", "TAVORIN_ANAF_OAUTH_ROOT",
                            "TAVORIN_ANAF_SPVWS_ROOT", "TAVORIN_ANAF_CA_FILE", "TAVORIN_ANAF_DOMAIN",
                            "TAVORIN_ANAF_ETVA_BASE", "TAVORIN_ANAF_ETVA_TEST_BASE"}) {
        const char* v = std::getenv(n);
        saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
      }
      anaf_ = std::make_unique<fakes::FakeAnaf>();
      anaf_->apply_env();
      setenv("TAVORIN_ANAF_TIMEOUT_MS", "5000", 1);
      platform::set_credential_store(std::make_shared<platform::RecordingCredentialStore>());
    }
    if (signed_in_.insert(company_id).second) {
      const std::string refresh = "case-ref-" + company_id;
      anaf::store_token_bundle({"case-tok-" + company_id, refresh, to_unix(t.clock().now()) + 10LL * 366 * 86400},
                               company_id);
      anaf_->accept_refresh_token(refresh);
    }
    return *anaf_;
  }

 private:
  std::unique_ptr<fakes::FakeAnaf> anaf_;
  std::set<std::string> signed_in_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class CaseRun {
 public:
  explicit CaseRun(const fs::path& file) : path_(file.string()) {}

  void run() {
    std::ifstream in(path_);
    ASSERT_TRUE(in) << "cannot read " << path_;
    std::string line;
    while (std::getline(in, line)) {
      ++line_no_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line[first] == '#') continue;
      step(line.substr(first));
    }
    expect_answered();
  }

 private:
  void fail(const std::string& what) { ADD_FAILURE_AT(path_.c_str(), line_no_) << what; }

  // `$name` replaced: by the kept value's JSON text, or its plain text.
  std::optional<std::string> substitute(const std::string& s, bool as_json) {
    static const std::regex var(R"(\$([A-Za-z_][A-Za-z0-9_]*))");
    std::string out;
    std::size_t last = 0;
    for (std::sregex_iterator it(s.begin(), s.end(), var), end; it != end; ++it) {
      const auto& m = *it;
      out.append(s, last, static_cast<std::size_t>(m.position(0)) - last);
      auto v = vars_.find(m[1]);
      if (v == vars_.end()) {
        fail("no value kept as $" + m[1].str());
        return std::nullopt;
      }
      out += as_json || !v->second.is_string() ? compact(v->second) : v->second.get<std::string>();
      last = static_cast<std::size_t>(m.position(0) + m.length(0));
    }
    out.append(s, last, std::string::npos);
    return out;
  }

  std::optional<Json> json_of(const std::string& text) {
    auto s = substitute(text, true);
    if (!s) return std::nullopt;
    Json j = Json::parse(*s, nullptr, false);
    if (j.is_discarded()) {
      fail("not JSON: " + *s);
      return std::nullopt;
    }
    return j;
  }

  void expect_answered() {
    if (pending_) fail("the call of " + pending_->call + " (line " + std::to_string(pending_->line) +
                       ") has no expected reply");
    pending_.reset();
  }

  // The reply the expectation lines talk about; the call it answers counts as checked.
  const cmd::Reply* reply_to_check() {
    if (!last_) {
      if (!broken_) fail("no call before this line");
      return nullptr;
    }
    pending_.reset();
    return &*last_;
  }

  std::string described(const cmd::Reply& r) { return std::string(r.ok ? "ok " : "err ") + compact(r.value); }

  void step(const std::string& line) {
    const auto [word, rest] = head_and_rest(line);
    if (word == "as") {
      if (rest == "none") t_.state().session->end();
      else t_.sign_in(rest);
    } else if (word == "company") {
      const auto [var, tail] = head_and_rest(rest);
      const auto [cui, name] = head_and_rest(tail);
      if (var.empty() || cui.empty() || name.empty()) return fail("company <var> <cui> <name>");
      try {
        vars_[var] = t_.add_company(cui, name);
      } catch (const std::exception& e) {
        fail(std::string("the company was not made: ") + e.what());
      }
    } else if (word == "advance") {
      t_.advance(std::chrono::seconds(std::stoll(rest)));
    } else if (word == "call") {
      expect_answered();
      const auto [name, args_text] = head_and_rest(rest);
      Json args = Json::object();
      last_.reset();
      broken_ = true;
      if (!args_text.empty()) {
        auto j = json_of(args_text);
        if (!j) return;
        args = *j;
      }
      broken_ = false;
      last_ = t_.call(name, args);
      pending_ = Pending{name, line_no_};
    } else if (word == "ok" || word == "has") {
      const auto* r = reply_to_check();
      if (!r) return;
      if (!r->ok) return fail("expected a success, got " + described(*r));
      if (rest.empty()) {
        if (word == "has") fail("has <json>");
        return;
      }
      auto want = json_of(rest);
      if (!want) return;
      std::string where;
      if (word == "ok" ? r->value != *want : !holds(r->value, *want, where))
        fail("expected " + word + " " + compact(*want) + (where.empty() ? "" : " (at " + where + ")") + "\n     got " +
             described(*r));
    } else if (word == "err" || word == "invalid") {
      const auto* r = reply_to_check();
      if (!r) return;
      Json want;
      if (word == "invalid") {
        auto text = substitute(rest, false);
        if (!text) return;
        want = Json{{"kind", "Validation"}, {"message", "Date invalide: " + *text}};
      } else {
        auto j = json_of(rest);
        if (!j) return;
        want = *j;
      }
      if (r->ok || r->value != want) fail("expected err " + compact(want) + "\n     got " + described(*r));
    } else if (word == "contains" || word == "lacks") {
      const auto* r = reply_to_check();
      if (!r) return;
      auto piece = substitute(rest, false);
      if (!piece) return;
      if (!r->ok || !r->value.is_string()) return fail("expected a text answer, got " + described(*r));
      const bool has = r->value.get_ref<const std::string&>().find(*piece) != std::string::npos;
      if (has != (word == "contains"))
        fail("expected the answer " + std::string(word == "contains" ? "to hold " : "not to hold ") + *piece +
             "\n     got " + r->value.get<std::string>());
    } else if (word == "capture") {
      const auto [var, pointer] = head_and_rest(rest);
      if (!last_) {
        if (!broken_) fail("no call before this line");
        return;
      }
      try {
        vars_[var] = last_->value.at(Json::json_pointer(pointer));
      } catch (const std::exception& e) {
        fail("nothing at " + pointer + " in " + described(*last_) + ": " + e.what());
      }
    } else if (word == "count") {
      const auto [n, sql] = head_and_rest(rest);
      auto q = substitute(sql, false);
      if (!q) return;
      try {
        const auto have = fixture::q_int(t_, *q);
        if (have != std::stoll(n)) fail("count " + std::to_string(have) + ", expected " + n + ": " + *q);
      } catch (const std::exception& e) {
        fail(std::string("query failed: ") + e.what());
      }
    } else if (word == "received") {
      const auto [var, tail] = head_and_rest(rest);
      const auto [company_var, doc_text] = head_and_rest(tail);
      auto co = vars_.find(company_var);
      if (var.empty() || co == vars_.end() || !co->second.is_string())
        return fail("received <var> <company var> <json>, with the company kept by a `company` line");
      auto doc = json_of(doc_text);
      if (!doc) return;
      try {
        vars_[var] = received(co->second.get<std::string>(), *doc);
      } catch (const std::exception& e) {
        fail(std::string("the received invoice was not made: ") + e.what());
      }
    } else if (word == "exec") {
      auto q = substitute(rest, false);
      if (!q) return;
      try {
        fixture::exec(t_, *q);
      } catch (const std::exception& e) {
        fail(std::string("statement failed: ") + e.what());
      }
    } else {
      fail("unknown step `" + word + "`");
    }
  }

  struct Pending {
    std::string call;
    int line;
  };

  // The document of `doc` put in the company's SPV inbox and read by the
  // intake: the received invoice it became.
  std::string received(const std::string& company_id, const Json& doc) {
    auto ok = [&](const std::string& command, const Json& args) {
      auto r = t_.call(command, args);
      if (!r.ok) throw std::runtime_error(command + " refused: " + compact(r.value));
      return r.value;
    };
    const Json buyer = ok("get_company", {{"id", company_id}});
    books::ReceivedBuilder b(buyer["cui"].get<std::string>(), buyer["legalName"].get<std::string>());
    b.from(doc.value("from", ""), doc.value("name", "")).number(doc.value("number", "")).date(doc.value("date", ""));
    if (doc.contains("currency")) b.currency(doc["currency"], doc.value("rate", ""));
    for (const auto& l : doc.value("lines", Json::array()))
      b.line(l.at(0).get<std::string>(), l.at(1).get<std::string>(), l.at(2).get<std::string>(),
             l.at(3).get<std::string>());
    std::string digits;
    for (char c : buyer["cui"].get<std::string>())
      if (c >= '0' && c <= '9') digits += c;
    const std::string message = spv_.for_company(t_, company_id).add_received(digits, b.xml());
    const Json kept = ok("anaf_sync_spv", {{"companyId", company_id}, {"testMode", false}});
    const std::string id = fixture::q_text(t_, "SELECT COALESCE((SELECT id FROM received_invoices WHERE company_id = '" +
                                                   company_id + "' AND anaf_download_id = '" + message + "'), '')");
    if (id.empty()) throw std::runtime_error("the SPV message was not stored (anaf_sync_spv answered " + compact(kept) + ")");
    return id;
  }

  std::string path_;
  bool broken_ = false;  // the last call line could not be run: its expectations are passed over
  int line_no_ = 0;
  SpvInbox spv_;  // outlives the program, which must never reach a stopped fake
  TestApp t_;
  std::map<std::string, Json, std::less<>> vars_;
  std::optional<cmd::Reply> last_;
  std::optional<Pending> pending_;
};

class CaseFile : public ::testing::TestWithParam<std::string> {};

TEST_P(CaseFile, RepliesAsWritten) { CaseRun(cases_dir() / GetParam()).run(); }

INSTANTIATE_TEST_SUITE_P(Cases, CaseFile, ::testing::ValuesIn(case_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = fs::path(info.param).stem().string();
                           for (auto& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The harness must see a wrong reply: a file whose lines disagree with the
// replies fails on exactly those lines.
TEST(CaseFileSelfCheck, ReportsEveryLineThatDisagrees) {
  fixture::TempDir dir;
  const fs::path file = dir.path() / "selfcheck.case";
  std::ofstream(file) << "# wrong on purpose\n"
                         "as viewer\n"
                         "call create_product {\"companyId\": \"x\", \"input\": {\"name\": \"A\"}}\n"
                         "ok\n"                                          // 4: refused, not ok
                         "call get_app_info\n"
                         "has {\"name\": \"Altceva\"}\n"                 // 6: another name
                         "capture v /version\n"
                         "call get_app_info\n"
                         "has {\"version\": $v}\n"                       // right
                         "call get_app_info\n"                          // 10: no expected reply
                         "call list_products {\"companyId\": $missing}\n"  // 11: no such value
                         "err \"FORBIDDEN\"\n"
                         "frobnicate\n"                                 // 13: unknown step
                         "received r nobody {}\n";                      // 14: no company kept as $nobody
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    CaseRun(file).run();
  }
  std::vector<int> lines;
  for (int i = 0; i < failures.size(); ++i) lines.push_back(failures.GetTestPartResult(i).line_number());
  EXPECT_EQ(lines, (std::vector<int>{4, 6, 11, 11, 13, 14})) << "line 11 also answers the unchecked call of line 10";
}

}  // namespace
