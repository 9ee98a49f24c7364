// The door's table read against the commands themselves: every value a
// handler reads is declared, nested records and lists included, and none by a
// reason that leaves the check to the handler; every declaration names a
// command that exists and an id kind some domain registered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "commands/door.h"
#include "commands/registry.h"
#include "support/app_fixture.h"
#include "support/arg_tree.h"

using namespace tavorin;
namespace door = cmd::door;
using fixture::is_leaf;
using fixture::put;

namespace {

std::string last_segment(const std::string& path) {
  std::string p = path;
  while (p.size() >= 2 && p.substr(p.size() - 2) == "[]") p.resize(p.size() - 2);
  const auto dot = p.rfind('.');
  return dot == std::string::npos ? p : p.substr(dot + 1);
}

// Names that say what the argument holds.
const char* looks_like(const std::string& key) {
  static const std::regex id("^(id|ids|.*Ids?)$");
  static const std::regex date(
      "^(date|.*Date|dateFrom|dateTo|from|to|.*From|.*To|validUntil|.*Until|periodStart|periodEnd|data|data[A-Z].*|"
      "scadenta|.*Scadenta|.*At)$");
  static const std::regex month("^(month|luna|.*Month|.*Luna)$");
  static const std::regex year("^(year|an|.*Year)$");
  static const std::regex amount(
      "^(amount|.*Amount|price|.*Price|total|.*Total|value|.*Value|suma|suma[A-Z].*|.*Suma|valoare.*|.*Valoare|pret.*|"
      ".*Pret|cost|.*Cost|numerar|card)$");
  static const std::regex quantity("^(quantity|.*Quantity|qty|qty[A-Z].*|.*Qty|cantitate.*|.*Cantitate)$");
  static const std::regex rate("^(rate|.*Rate|curs|curs[A-Z].*|.*Curs|markup|.*Markup|.*Percent|percent|.*Pct|pct|procent.*|.*Procent)$");
  if (std::regex_match(key, id)) return "an id";
  if (std::regex_match(key, date)) return "a date";
  if (std::regex_match(key, month)) return "a month";
  if (std::regex_match(key, year)) return "a year";
  if (std::regex_match(key, amount)) return "an amount";
  if (std::regex_match(key, quantity)) return "a quantity";
  if (std::regex_match(key, rate)) return "a rate";
  return nullptr;
}

bool declared(const std::string& command, const std::string& path) {
  for (const auto& a : door::args_of(command))
    if (path == a.path) return true;
  return false;
}

}  // namespace

// Arguments still taken as they come while their families are being
// declared; each is listed by command and path, and the list only shrinks.
const std::set<std::string>& known_undeclared() {
  static const std::set<std::string> s = {
  };
  return s;
}

// Walks every registered command and every key its decoders read: each value
// a handler reads is declared, by its kind or as taken whole with the reason.
TEST(DoorTable, EveryArgumentOfEveryCommandIsDeclared) {
  const auto& table = cmd::command_table();
  std::ofstream dump;
  if (const char* d = std::getenv("TAVORIN_DOOR_DUMP")) dump.open(d);
  std::vector<std::string> missing, stale;
  std::size_t walked = 0;
  for (const auto& name : table.names()) {
    const auto* e = table.find(name);
    ASSERT_NE(e, nullptr);
    const auto paths = e->probe();
    for (const auto& p : paths) {
      ++walked;
      if (dump.is_open()) dump << name << '\t' << p << '\n';
      const bool known = known_undeclared().count(name + " " + p) > 0;
      if (declared(name, p)) {
        if (known) stale.push_back(name + " " + p);
        continue;
      }
      if (known) continue;
      const char* what = looks_like(last_segment(p));
      if (what || is_leaf(p, paths)) missing.push_back(name + " " + p + (what ? std::string(" (") + what + ")" : ""));
    }
  }
  EXPECT_GT(walked, table.size());  // the walk reached the keys, nested ones too
  std::string list;
  for (const auto& m : missing) list += "\n  " + m;
  EXPECT_TRUE(missing.empty()) << missing.size() << " arguments without a declaration:" << list
                               << "\n(declare each in its family's src/commands/door_args_*.cpp: its kind, or Free with the reason)";
  std::string gone;
  for (const auto& m : stale) gone += "\n  " + m;
  EXPECT_TRUE(stale.empty()) << "declared now, take them off the list of leftovers:" << gone;
}

// No declaration keeps a reason that only says the handler will see to it:
// each names the kind that is checked, or why the value is taken whole.
TEST(DoorTable, NoDeclarationLeavesItsCheckToTheHandler) {
  static const char* const kPlaceholders[] = {
      "the company, which its handler looks up", "an id its handler looks up in the company",
      "a date its handler reads strictly",        "an amount its handler reads and bounds",
      "a year its handler bounds",                "a month its handler reads strictly",
      "a quantity its handler reads and bounds",  "a percentage its handler bounds",
  };
  std::vector<std::string> left;
  for (const auto& name : door::declared_commands())
    for (const auto& a : door::args_of(name))
      for (const char* p : kPlaceholders)
        if (a.kind == door::Kind::Free && std::string_view(a.what) == p) left.push_back(name + " " + a.path);
  std::string list;
  for (const auto& l : left) list += "\n  " + l;
  EXPECT_TRUE(left.empty()) << left.size() << " declarations still leave their check to the handler:" << list;
}

// The walk itself reaches keys nested inside records and lists.
TEST(DoorTable, TheWalkReachesNestedRecordsAndLists) {
  const auto* e = cmd::command_table().find("create_invoice_draft");
  ASSERT_NE(e, nullptr);
  const auto paths = e->probe();
  const std::set<std::string> got(paths.begin(), paths.end());
  for (const char* p : {"input", "input.companyId", "input.contactId", "input.issueDate", "input.lines",
                        "input.lines[].quantity", "input.lines[].unitPrice"})
    EXPECT_TRUE(got.count(p)) << p;
}

TEST(DoorTable, DeclarationsNameRealCommandsKeysAndIdKinds) {
  const auto& table = cmd::command_table();
  const auto kinds_v = door::id_kinds();
  const std::set<std::string> kinds(kinds_v.begin(), kinds_v.end());
  EXPECT_TRUE(kinds.count("company"));
  for (const auto& name : door::declared_commands()) {
    const auto* e = table.find(name);
    ASSERT_NE(e, nullptr) << "declared but not registered: " << name;
    const auto paths = e->probe();
    const std::set<std::string> got(paths.begin(), paths.end());
    for (const auto& a : door::args_of(name)) {
      // A handler that reads a raw tree declares what it reads without the walk seeing it.
      const std::string top = std::string(a.path).substr(0, std::string(a.path).find_first_of(".["));
      if (!got.count(top)) ADD_FAILURE() << name << " declares " << a.path << " but takes no `" << top << "`";
      if (a.kind == door::Kind::Id) EXPECT_TRUE(kinds.count(a.what)) << name << " " << a.path << ": " << a.what;
      if (a.kind == door::Kind::Free) EXPECT_STRNE(a.what, "") << name << " " << a.path << " says not why";
    }
  }
}

// Every argument the door refuses by its field is named as the page names it:
// a Romanian label, never the path. The company and the document a call acts
// on are not found rather than refused by name, and a value taken whole is
// not refused at all; every other declaration has its label, and a label that
// is a whole sentence (a Code's list as its form words it) is the refusal itself.
TEST(DoorTable, EveryArgumentTheDoorRefusesHasItsRomanianLabel) {
  std::vector<std::string> unlabelled;
  std::size_t labelled = 0;
  for (const auto& name : door::declared_commands())
    for (const auto& a : door::args_of(name)) {
      if (a.kind == door::Kind::Company || a.kind == door::Kind::Free) continue;
      // An id without a label is the document acted on: not found, by its kind.
      if (a.kind == door::Kind::Id) continue;
      const std::string label = a.label ? a.label : "";
      const bool path_like = label.find('`') != std::string::npos || label == a.path || label == last_segment(a.path);
      // A label starts with a capital, as the form's own does (a Romanian
      // capital letter is two bytes: Ș, Ț, Î, Â, Ă).
      const unsigned char first = label.empty() ? 0 : static_cast<unsigned char>(label[0]);
      const bool capital = (first >= 'A' && first <= 'Z') || first == 0xC3 || first == 0xC4 || first == 0xC8;
      // A whole refusal is the sentence the form has always shown, as it is written.
      if (label.empty() || path_like || !(capital || door::whole_text(a))) unlabelled.push_back(name + " " + a.path + (label.empty() ? "" : " «" + label + "»"));
      else ++labelled;
    }
  std::string list;
  for (const auto& u : unlabelled) list += "\n  " + u;
  EXPECT_TRUE(unlabelled.empty()) << unlabelled.size() << " arguments the door names by their path:" << list;
  EXPECT_GT(labelled, 800u);
}

namespace {

// What the decoders of a command ask for at each of the given leaves, by their
// refusals: each leaf holds a token of its own ("~3~"), and each refusal that
// names a token says what its decoder expected there; the token is then made
// a value of that type, until every leaf asked about is answered. A decoder
// refuses every call while one of those leaves holds its token, so no handler
// runs.
std::map<std::string, std::string> expected_at(fixture::TestApp& t, const std::string& name,
                                               const std::vector<std::string>& leaves,
                                               const std::set<std::string>& asked) {
  std::vector<Json> value(leaves.size());
  for (std::size_t i = 0; i < leaves.size(); ++i) value[i] = "~" + std::to_string(i) + "~";
  std::map<std::string, std::string> out;
  static const std::regex token("~([0-9]+)~|integer `([0-9]+)`");
  for (int round = 0; round < 60 && out.size() < asked.size(); ++round) {
    Json tree = Json::object();
    for (std::size_t i = 0; i < leaves.size(); ++i) put(tree, leaves[i], value[i]);
    const auto r = t.call(name, tree);
    if (!r.value.is_string()) break;  // decoded (only when a leaf asked about is no leaf a decoder reads)
    const std::string text = r.value.get<std::string>();
    std::smatch m;
    if (!std::regex_search(text, m, token)) break;
    const std::size_t i = std::stoul(m[1].matched ? m[1].str() : m[2].str());
    if (i >= leaves.size()) break;
    const auto at = text.find("expected");
    const std::string expected = at == std::string::npos ? text : text.substr(at);
    if (asked.count(leaves[i]) && !out.count(leaves[i])) out[leaves[i]] = expected;
    Json& v = value[i];
    if (expected.find("one of `") != std::string::npos) {
      const auto b = expected.find('`') + 1;
      v = expected.substr(b, expected.find('`', b) - b);
    } else if (expected.find("bool") != std::string::npos) v = false;
    else if (expected.find("sequence") != std::string::npos) v = Json::array();
    else if (expected.find("map") != std::string::npos || expected.find("struct") != std::string::npos) v = Json::object();
    else if (v.is_string() && expected.find("string") == std::string::npos) v = static_cast<std::int64_t>(i);
    else break;
  }
  return out;
}

}  // namespace

// A value the door takes as it is is one of the few kinds that need no check
// of the door's: each free argument names its kind, and each kind is checked
// against the command itself. A date, an id, a figure or a code is never free.
TEST(DoorTable, FreeArgumentsAreOnlyOfTheKindsThatNeedNoCheckAndEachKindHolds) {
  static const std::set<std::string> kKinds = {"flag",         "choice",  "file",    "list",      "record", "window", "part",
                                               "installation", "finding", "bounded", "transition", "lookup"};
  // The kinds whose values a decoder reads by type: what it asks for.
  static const std::map<std::string, std::regex> kDecoded = {
      {"flag", std::regex("expected a boolean")},
      {"choice", std::regex("expected one of `")},
      {"window", std::regex("expected [iu](8|16|32|64)")},
      {"lookup", std::regex("expected ([iu](8|16|32|64)|f64)")},
  };
  fixture::TestApp t;
  t.sign_in("admin");
  const auto& table = cmd::command_table();
  std::vector<std::string> wrong;
  std::map<std::string, std::vector<std::string>> by_kind;
  for (const auto& name : door::declared_commands()) {
    const auto& decl = door::args_of(name);
    const auto* e = table.find(name);
    ASSERT_NE(e, nullptr) << name;
    const auto paths = e->probe();
    std::vector<std::string> leaves;
    for (const auto& p : paths)
      if (is_leaf(p, paths)) leaves.push_back(p);
    bool has_company = false, names_document = false;
    for (const auto& a : decl) {
      if (a.kind == door::Kind::Company) has_company = true;
      if (a.kind == door::Kind::Id || a.kind == door::Kind::Company) names_document = true;
    }
    std::set<std::string> asked;
    for (const auto& a : decl)
      if (a.kind == door::Kind::Free && kDecoded.count(std::string(door::free_kind(a)))) asked.insert(a.path);
    // A record read key by key without the walk (a patch's fields, lines the
    // walk does not reach) is declared all the same.
    std::vector<std::string> declared_paths;
    for (const auto& a : decl) declared_paths.push_back(a.path);
    for (const auto& p : declared_paths)
      if (is_leaf(p, declared_paths) && is_leaf(p, leaves) && std::find(leaves.begin(), leaves.end(), p) == leaves.end())
        leaves.push_back(p);
    const auto expected = asked.empty() ? std::map<std::string, std::string>{} : expected_at(t, name, leaves, asked);
    for (const auto& a : decl) {
      if (a.kind != door::Kind::Free) continue;
      const std::string kind(door::free_kind(a));
      const std::string where = name + " " + a.path + " (" + (kind.empty() ? std::string(a.what) : kind) + ")";
      by_kind[kind].push_back(name + " " + a.path);
      if (!kKinds.count(kind)) {
        wrong.push_back(where + ": no kind a value may be free for");
        continue;
      }
      const std::string path = a.path;
      if (auto d = kDecoded.find(kind); d != kDecoded.end()) {
        auto it = expected.find(path);
        if (it == expected.end() || !std::regex_search(it->second, d->second))
          wrong.push_back(where + ": its decoder asks for " + (it == expected.end() ? "nothing the walk saw" : it->second));
      } else if (kind == "bounded") {
        // A figure read as a text or a number, which its handler bounds: a value a decoder reads.
        if (!is_leaf(path, paths) || std::find(paths.begin(), paths.end(), path) == paths.end())
          wrong.push_back(where + ": no value its decoders read");
      } else if (kind == "file") {
        // Read whole by its own reader: no decoder reads a key of it.
        if (!is_leaf(path, paths)) wrong.push_back(where + ": its decoders read keys beneath it");
      } else if (kind == "list") {
        if (!declared(name, path + "[]")) wrong.push_back(where + ": its elements are not declared");
      } else if (kind == "record") {
        bool beneath = false;
        for (const auto& d : declared_paths) beneath = beneath || std::string_view(d).starts_with(path + ".");
        if (!beneath) wrong.push_back(where + ": its fields are not declared");
      } else if (kind == "part") {
        const bool in_line = path.find("[]") != std::string::npos;
        const std::string key = last_segment(path);
        const bool an_id = key.size() >= 2 && key.substr(key.size() - 2) == "Id";
        if (!names_document || !(in_line || an_id)) wrong.push_back(where + ": no line of a document the call names");
      } else if (kind == "transition") {
        if (!names_document) wrong.push_back(where + ": no document whose state it is weighed against");
      } else if (kind == "installation" || kind == "finding") {
        if (has_company) wrong.push_back(where + ": the call works for a company");
      }
    }
  }
  std::string list;
  for (const auto& w : wrong) list += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " free arguments of no allowed kind, or not of their kind:" << list;
  for (const auto& [kind, args] : by_kind) {
    std::string names;
    for (const auto& a : args) names += " " + a;
    std::printf("free %s (%zu):%s\n", kind.c_str(), args.size(), kind == "flag" ? "" : names.c_str());
  }
}
