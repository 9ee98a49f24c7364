// Tests make their data the way a user does, through the commands (the
// builders of tests/support/books/), never by writing the program's tables
// in SQL: rows written by hand can hold what the program never writes and
// hide a fault of the real road. This scan reads every test source, case
// file and end-to-end walk for a statement that inserts, replaces, updates or
// deletes rows of a table the migrations create. The few that must (migrations, old or
// corrupted files, crash fixtures) are listed beside this file in
// test_data_writes.allow, one "path: reason" a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every table the migrations create (or rename one into).
std::set<std::string> schema_tables(const fs::path& schema) {
  static const std::regex create(R"re(CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?"?([A-Za-z_][A-Za-z0-9_]*))re",
                                 std::regex::icase);
  static const std::regex rename(R"re(RENAME\s+TO\s+"?([A-Za-z_][A-Za-z0-9_]*))re", std::regex::icase);
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(schema)) {
    if (e.path().extension() != ".sql") continue;
    const std::string text = read(e.path());
    for (const auto* re : {&create, &rename})
      for (std::sregex_iterator it(text.begin(), text.end(), *re), end; it != end; ++it) {
        std::string name = (*it)[1];
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        out.insert(name);
      }
  }
  return out;
}

// A C++ or JavaScript source without its comments; string literals (and a
// walk's template literals, over several lines) stay as they are.
std::string without_comments(const std::string& s) {
  std::string out;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    if (s.compare(i, 2, "//") == 0) {
      while (i < n && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      const auto end = s.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (s[i] == 'R' && i + 1 < n && s[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
      const auto open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const auto end = s.find(close, open + 1);
      const std::size_t stop = end == std::string::npos ? n : end + close.size();
      out += s.substr(i, stop - i);
      i = stop;
    } else if (s[i] == '`') {
      const auto end = s.find('`', i + 1);
      const std::size_t stop = end == std::string::npos ? n : end + 1;
      out += s.substr(i, stop - i);
      i = stop;
    } else if (s[i] == '"' || s[i] == '\'') {
      const char q = s[i];
      out += s[i++];
      while (i < n && s[i] != q && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < n) out += s[i++];
        out += s[i++];
      }
      if (i < n) out += s[i++];
    } else {
      out += s[i++];
    }
  }
  return out;
}

struct Write {
  std::string table;
  std::string statement;  // its first words, for the message
};

// The statements of `text` that write one of `tables`.
std::vector<Write> writes_in(const std::string& text, const std::set<std::string>& tables) {
  static const std::regex write(
      R"re(\b(INSERT\s+(?:OR\s+[A-Z]+\s+)?INTO|REPLACE\s+INTO|UPDATE(?:\s+OR\s+[A-Z]+)?|DELETE\s+FROM)\s+"?([A-Za-z_][A-Za-z0-9_]*))re");
  std::vector<Write> out;
  for (std::sregex_iterator it(text.begin(), text.end(), write), end; it != end; ++it) {
    std::string name = (*it)[2];
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (tables.count(name)) out.push_back({name, it->str()});
  }
  return out;
}

// path (from the source root) → the writes of that file.
using Found = std::map<std::string, std::vector<Write>>;

Found scan(const fs::path& root, const std::set<std::string>& tables) {
  Found out;
  for (const char* dir : {"tests/unit", "tests/commands", "tests/support", "tests/cases", "tests/fakes", "tests/e2e"}) {
    if (!fs::exists(root / dir)) continue;
    for (auto it = fs::recursive_directory_iterator(root / dir), end = fs::recursive_directory_iterator(); it != end; ++it) {
      const auto& e = *it;
      // The walks' installed packages and the screenshots they leave are no tests.
      if (e.is_directory() && (e.path().filename() == "node_modules" || e.path().filename() == "artifacts")) {
        it.disable_recursion_pending();
        continue;
      }
      if (!e.is_regular_file()) continue;
      const auto ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h" && ext != ".inc" && ext != ".case" && ext != ".mjs") continue;
      const std::string rel = fs::relative(e.path(), root).generic_string();
      const std::string text = read(e.path());
      auto w = writes_in(ext == ".case" ? text : without_comments(text), tables);
      if (!w.empty()) out[rel] = std::move(w);
    }
  }
  return out;
}

// The allowed files and their reasons; a line without a reason is kept with an empty one.
std::map<std::string, std::string> read_allow_list(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(':');
    std::string path = line.substr(0, colon), reason = colon == std::string::npos ? "" : line.substr(colon + 1);
    auto trim = [](std::string& s) {
      s.erase(0, s.find_first_not_of(" \t\r"));
      s.erase(s.find_last_not_of(" \t\r") + 1);
    };
    trim(path);
    trim(reason);
    out[path] = reason;
  }
  return out;
}

// What is wrong with the tree against the list, one line each: a file that
// writes and is not listed, a listed file that no longer writes (or is gone),
// a listed file without a reason.
std::vector<std::string> problems(const Found& found, const std::map<std::string, std::string>& allow) {
  std::vector<std::string> out;
  for (const auto& [path, w] : found)
    if (!allow.count(path))
      out.push_back(path + " writes " + w.front().table + " directly (\"" + w.front().statement + "\", " +
                    std::to_string(w.size()) + " statement(s)): make the data through the commands "
                    "(tests/support/books/; in a walk, its ipc calls) or list the file with its reason");
  for (const auto& [path, reason] : allow) {
    if (!found.count(path)) out.push_back(path + " is listed but writes no table: take it off the list");
    if (reason.empty()) out.push_back(path + " is listed without a reason");
  }
  return out;
}

const fs::path kRoot = TAVORIN_SOURCE_DIR;

}  // namespace

TEST(TestDataWrites, NoTestWritesATableOutsideTheList) {
  const auto tables = schema_tables(kRoot / "schema");
  ASSERT_GT(tables.size(), 50u);
  const auto allow = read_allow_list(read(kRoot / "tests/unit/test_data_writes.allow"));
  const auto found = scan(kRoot, tables);
  for (const auto& p : problems(found, allow)) ADD_FAILURE() << p;
}

TEST(TestDataWrites, TheScanFindsAWriteAddedToATest) {
  const auto tables = schema_tables(kRoot / "schema");
  const std::string added = R"src(
    TEST(Invoices, Seeded) {
      TestApp t;
      // exec(t, "DELETE FROM invoices") in a comment is no write
      exec(t, "INSERT INTO invoices (id, company_id) VALUES ('i', 'c')");
      exec(t, R"(UPDATE   products SET stock_qty = '5')");
      q_int(t, "INSERT OR REPLACE INTO settings (key, value) VALUES ('k', 'v') RETURNING 1");
      exec(t, "DELETE FROM scratch");  // not a table of the program
    })src";
  std::vector<std::string> got;
  for (const auto& w : writes_in(without_comments(added), tables)) got.push_back(w.table);
  EXPECT_EQ(got, (std::vector<std::string>{"invoices", "products", "settings"}));

  // A walk's statement, in a template literal over two lines, is read too; its comments are not.
  const std::string walk = R"src(
    // sql("DELETE FROM invoices") in a comment is no write
    const url = `http://127.0.0.1/${id}`; /* UPDATE contacts SET cui = '' */
    sql(`UPDATE companies SET legal_rep_last_name = 'Popescu'
         WHERE id = '${co}'; INSERT INTO gl_journal (id) VALUES ('j')`);
    const rows = sql("SELECT count(*) FROM invoices");)src";
  got.clear();
  for (const auto& w : writes_in(without_comments(walk), tables)) got.push_back(w.table);
  EXPECT_EQ(got, (std::vector<std::string>{"companies", "gl_journal"}));

  // Added to a file of the tree, it fails the check until the file is listed with a reason.
  auto found = scan(kRoot, tables);
  auto allow = read_allow_list(read(kRoot / "tests/unit/test_data_writes.allow"));
  found["tests/commands/new_test.cpp"] = writes_in(without_comments(added), tables);
  found["tests/e2e/new.test.mjs"] = writes_in(without_comments(walk), tables);
  auto p = problems(found, allow);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].rfind("tests/commands/new_test.cpp writes invoices directly", 0), 0u) << p[0];
  EXPECT_EQ(p[1].rfind("tests/e2e/new.test.mjs writes companies directly", 0), 0u) << p[1];
  found.erase("tests/e2e/new.test.mjs");
  allow["tests/commands/new_test.cpp"] = "";
  EXPECT_EQ(problems(found, allow), (std::vector<std::string>{"tests/commands/new_test.cpp is listed without a reason"}));
  allow["tests/commands/gone_test.cpp"] = "a file moved away";
  allow["tests/commands/new_test.cpp"] = "a reason";
  EXPECT_EQ(problems(found, allow),
            (std::vector<std::string>{"tests/commands/gone_test.cpp is listed but writes no table: take it off the list"}));
}
