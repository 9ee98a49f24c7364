// The door's table read against the commands themselves: every value a
// handler reads is declared, nested records and lists included, and none by a
// reason that leaves the check to the handler; every declaration names a
// command that exists and an id kind some domain registered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>

#include "commands/door.h"
#include "commands/registry.h"

using namespace tavorin;
namespace door = cmd::door;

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

// A path the walk reached with nothing probed beneath it: a value the handler reads.
bool is_leaf(const std::string& path, const std::vector<std::string>& all) {
  for (const auto& q : all)
    if (q.size() > path.size() && q.compare(0, path.size(), path) == 0 && (q[path.size()] == '.' || q[path.size()] == '['))
      return false;
  return true;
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
