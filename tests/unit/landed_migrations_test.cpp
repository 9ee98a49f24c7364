// A migration that has landed can never change: tests/unit/schema_checksums.txt
// lists every one with the SHA-384 of its file, and only grows at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "db/migrate.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using tavorin::db::EmbeddedMigration;

// One row of the list as written, before it is held against the scripts. The line counts from 1
// and includes comments and blank lines, so a message points at the right place in the file.
struct Landed {
  std::int64_t version;
  std::string checksum;  // lower-case hex
  std::string file;
  int line;
};

// Two digits a byte, high half first, so 0xA5 becomes a5 and 48 bytes give the 96 characters that
// read_landed asks for.
std::string hex(const std::array<unsigned char, 48>& sum) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : sum) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Version 7 described as "add notes" gives 0007_add_notes.sql. The name comes from the
// description, so a changed description shows up as a rename.
std::string file_name(const EmbeddedMigration& m) {
  char num[8];
  std::snprintf(num, sizeof num, "%04lld", static_cast<long long>(m.version));
  std::string stem(m.description);
  std::replace(stem.begin(), stem.end(), ' ', '_');
  return std::string(num) + "_" + stem + ".sql";
}

// Keeps the form that read_landed parses, so the row printed in a failure can be pasted into the
// list as it stands.
std::string line_for(const EmbeddedMigration& m) {
  char num[8];
  std::snprintf(num, sizeof num, "%04lld", static_cast<long long>(m.version));
  return std::string(num) + " " + hex(m.checksum) + " " + file_name(m);
}

// A malformed row goes into problems and is left out of the result, and reading goes on, so one
// run reports every such row.
std::vector<Landed> read_landed(std::istream& in, std::vector<std::string>& problems) {
  std::vector<Landed> out;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    Landed l{0, "", "", n};
    std::string version;
    // Splitting at blanks works because file_name turns the blanks of a description into
    // underscores.
    if (!(ss >> version >> l.checksum >> l.file) || version.size() != 4 || l.checksum.size() != 96) {
      problems.push_back("line " + std::to_string(n) + " is not <version> <checksum> <file>: " + line);
      continue;
    }
    l.version = std::stoll(version);
    out.push_back(l);
  }
  return out;
}

// What is wrong between the landed list and the program's scripts.
std::vector<std::string> check_landed(const std::vector<Landed>& landed, std::span<const EmbeddedMigration> scripts) {
  std::vector<std::string> problems;
  std::map<std::int64_t, const EmbeddedMigration*> by_version;
  // The pointers lead into the caller's scripts, which outlive this map.
  for (const auto& m : scripts) by_version[m.version] = &m;
  std::int64_t last = 0;
  std::map<std::int64_t, bool> listed;
  for (const auto& l : landed) {
    const std::string at = "line " + std::to_string(l.line) + ": ";
    // An equal version counts as out of order, which catches a row listed twice: after 5, another
    // 5 or a 4 is reported, while 7 passes.
    if (l.version <= last) problems.push_back(at + "version " + std::to_string(l.version) + " out of order");
    // The highest version is kept even when rows are out of order, because the loop over the
    // scripts below compares against it.
    last = std::max(last, l.version);
    listed[l.version] = true;
    auto it = by_version.find(l.version);
    if (it == by_version.end()) {
      problems.push_back(at + "migration " + std::to_string(l.version) + " landed but the program no longer carries it");
      continue;
    }
    // Content and name are checked apart, so a script both edited and renamed gives two problems.
    if (hex(it->second->checksum) != l.checksum)
      problems.push_back(at + "migration " + std::to_string(l.version) +
                         " changed after it landed: write a new migration instead");
    if (file_name(*it->second) != l.file)
      problems.push_back(at + "migration " + std::to_string(l.version) + " was renamed from " + l.file);
  }
  for (const auto& m : scripts) {
    if (listed.count(m.version)) continue;
    // With 1, 2 and 4 listed, script 3 is refused as older than 4, while script 5 only needs its
    // row appended.
    if (m.version < last)
      problems.push_back("migration " + std::to_string(m.version) + " is older than the last landed one (" +
                         std::to_string(last) + "): a new migration takes a version above every landed one");
    else
      problems.push_back("migration " + std::to_string(m.version) + " is not listed: append the line\n" + line_for(m));
  }
  return problems;
}

std::vector<Landed> committed_list(std::vector<std::string>& problems) {
  std::ifstream in(fs::path(TAVORIN_SOURCE_DIR) / "tests" / "unit" / "schema_checksums.txt");
  // ASSERT_TRUE cannot be used in a function that returns a value, so after a missing file the
  // test goes on with an empty list.
  EXPECT_TRUE(in) << "tests/unit/schema_checksums.txt is missing";
  return read_landed(in, problems);
}

}  // namespace

TEST(LandedMigrations, NeverChangeAndTheListOnlyGrowsAtItsEnd) {
  std::vector<std::string> problems;
  const auto landed = committed_list(problems);
  // Added to the problems met while reading, so a single failure shows both kinds.
  for (auto& p : check_landed(landed, tavorin::db::embedded_migrations())) problems.push_back(p);
  std::string report;
  for (auto& p : problems) report += "  " + p + "\n";
  EXPECT_TRUE(problems.empty()) << report;
  EXPECT_EQ(landed.size(), tavorin::db::embedded_migrations().size());
}

// The check must see each way the list and the scripts can part.
TEST(LandedMigrations, SelfCheckReportsEachWayOfParting) {
  std::vector<std::string> ignored;
  const auto landed = committed_list(ignored);
  // The cases below alter entries at index 1 and 2, so a shorter list must stop the test here.
  ASSERT_GE(landed.size(), 3u);
  const auto scripts = tavorin::db::embedded_migrations();
  std::vector<EmbeddedMigration> changed(scripts.begin(), scripts.end());

  struct Case {
    const char* name;
    std::vector<Landed> list;
    std::vector<EmbeddedMigration> scripts;
    const char* finds;
  };
  // Takes the list by value, so the shared one stays whole for the other cases.
  auto without = [](std::vector<Landed> l, std::size_t i) {
    l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
    return l;
  };
  auto edited = changed;
  // One flipped bit is the smallest edit a checksum can show.
  edited[1].checksum[0] ^= 1;
  auto renamed = changed;
  renamed[2].description = "another name";
  auto dropped = changed;
  dropped.erase(dropped.begin() + 1);
  auto appended = changed;
  // A version above the last landed one leads to the advice to append, not to the complaint about
  // an older script.
  appended.push_back({changed.back().version + 1, "next", "SELECT 1;", {}, false});
  const Case cases[] = {
      {"a landed script edited", landed, edited, "changed after it landed"},
      {"a landed script renamed", landed, renamed, "was renamed from"},
      {"a landed script removed", landed, dropped, "no longer carries it"},
      {"a row removed", without(landed, 2), changed, "is older than the last landed one"},
      {"the last row removed", without(landed, landed.size() - 1), changed, "append the line"},
      {"a new script not appended", landed, appended, "append the line"},
  };
  // Removing row 2 leaves higher versions listed, so its script counts as older. Removing the last
  // row lowers the highest landed version, so that script counts as new.
  for (const auto& c : cases) {
    const auto problems = check_landed(c.list, c.scripts);
    // Exactly one problem shows that a change trips its own check and no other. The assertion also
    // guards the access to problems[0].
    ASSERT_EQ(problems.size(), 1u) << c.name;
    EXPECT_NE(problems[0].find(c.finds), std::string::npos) << c.name << ": " << problems[0];
  }
  // The unaltered pair must give nothing, so the findings above come from the changes alone.
  EXPECT_TRUE(check_landed(landed, changed).empty());
}
