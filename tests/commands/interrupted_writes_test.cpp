// What a writer killed in the middle of a file leaves is settled at the next
// start: a file still being written goes, a rename whose transaction never
// committed is undone, one whose transaction committed stays; nothing but the
// program's own files beside the destination is ever touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <new>

#include <nlohmann/json.hpp>

#include "support/app_fixture.h"
#include "support/pending_file.h"

using namespace tavorin;
using fixture::slurp;
using support::ClaimState;
using support::PendingFile;
namespace fs = std::filesystem;

namespace {

// A writer killed where it stood: its object is never destroyed, so nothing
// of its own cleaning runs (the storage is static, so nothing leaks either).
PendingFile& killed_writer(const fs::path& dest) {
  alignas(PendingFile) static unsigned char slots[16][sizeof(PendingFile)];
  static int used = 0;
  return *new (slots[used++]) PendingFile(dest);
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(InterruptedWrites, TheNextStartSettlesWhatAKilledWriterLeft) {
  fixture::TempDir d;
  const fs::path journal = d.path() / "pending-files", out = d.path() / "out";
  fs::create_directories(journal);
  fs::create_directories(out);
  support::set_pending_file_journal(journal);
  std::map<std::string, ClaimState> claims = {{"filed", ClaimState::Committed}, {"not-filed", ClaimState::NotCommitted},
                                              {"ask-later", ClaimState::Unknown}};
  auto claim_state = [&](std::string_view c) { return claims.at(std::string(c)); };
  auto old = [&](const char* name) {
    std::ofstream(out / name) << "old";
    return out / name;
  };

  // Cut short while writing.
  killed_writer(old("a.xml")).write("new, half");
  // Renamed into place, its transaction not committed; the same without a file before it.
  {
    PendingFile& f = killed_writer(old("b.xml"));
    f.write("new b");
    f.commit_reversibly("not-filed");
    PendingFile& g = killed_writer(out / "c.xml");
    g.write("new c");
    g.commit_reversibly("not-filed");
  }
  // Renamed, its transaction committed; and one whose owner cannot be asked yet.
  {
    PendingFile& f = killed_writer(old("e.xml"));
    f.write("new e");
    f.commit_reversibly("filed");
    PendingFile& g = killed_writer(old("f.xml"));
    g.write("new f");
    g.commit_reversibly("ask-later");
  }
  EXPECT_EQ(slurp(out / "b.xml"), "new b");
  EXPECT_EQ(names_in(journal).size(), 5u);

  // A record naming a file that is no temporary of the program's beside its
  // destination is dropped without touching the file.
  std::ofstream(out / "keep.txt") << "mine";
  std::ofstream(journal / "forged.pending")
      << nlohmann::json{{"temp", (out / "keep.txt").string()}, {"dest", (out / "g.xml").string()}}.dump();
  std::ofstream(journal / "forged2.pending")
      << nlohmann::json{{"temp", (out / "g.xml.0123456789ab.part").string()}, {"dest", (out / "g.xml").string()},
                        {"renaming", true}, {"prev", (out / "keep.txt").string()}, {"inode", 1}, {"claim", "not-filed"}}
             .dump();
  std::ofstream(journal / "cut.pending.tmp") << "{\"te";

  auto n = support::settle_pending_files(journal, claim_state);
  EXPECT_EQ(n.removed, 1);
  EXPECT_EQ(n.undone, 2);
  EXPECT_EQ(n.finished, 1);
  EXPECT_EQ(n.left, 1);
  EXPECT_EQ(slurp(out / "a.xml"), "old");
  EXPECT_EQ(slurp(out / "b.xml"), "old");
  EXPECT_FALSE(fs::exists(out / "c.xml"));
  EXPECT_EQ(slurp(out / "e.xml"), "new e");
  EXPECT_EQ(slurp(out / "keep.txt"), "mine");
  // The one asked about later keeps its files and its record.
  EXPECT_EQ(slurp(out / "f.xml"), "new f");
  EXPECT_EQ(names_in(journal).size(), 1u);

  claims["ask-later"] = ClaimState::NotCommitted;
  n = support::settle_pending_files(journal, claim_state);
  EXPECT_EQ(n.undone, 1);
  EXPECT_EQ(slurp(out / "f.xml"), "old");
  EXPECT_TRUE(names_in(journal).empty());
  EXPECT_EQ(names_in(out), (std::vector<std::string>{"a.xml", "b.xml", "e.xml", "f.xml", "keep.txt"}));

  // A writer that finishes leaves no record.
  support::write_file_in_place(out / "h.csv", "x");
  PendingFile f(out / "i.xml");
  f.write("i");
  f.commit_reversibly("filed");
  f.keep();
  EXPECT_TRUE(names_in(journal).empty());
  support::set_pending_file_journal({});
}
