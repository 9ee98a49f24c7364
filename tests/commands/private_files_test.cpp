// The data folder and the database are private to the account running the
// program, also when an earlier version left them readable by everyone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/app_fixture.h"
#include "support/private_files.h"

using namespace tavorin;
using fixture::mode_of;
using fixture::TestApp;
namespace fs = std::filesystem;

TEST(PrivateFiles, StartUpNarrowsTheDataFolderAndTheDatabase) {
  TestApp t(false);
  const fs::path db = t.dir() / "data.db";
  std::ofstream(db).flush();  // an empty file is an empty database
  ::chmod(t.dir().c_str(), 0755);
  ::chmod(db.c_str(), 0644);
  const mode_t was = ::umask(0);  // even a careless umask does not widen them
  initialize_backend(t.app());
  ::umask(was);
  ASSERT_TRUE(t.state().pool);
  EXPECT_EQ(mode_of(t.dir()), 0700);
  EXPECT_EQ(mode_of(db), 0600);
  // SQLite's journal files take the database's mode.
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path f = fs::path(db).concat(suffix);
    if (fs::exists(f)) {
      EXPECT_EQ(mode_of(f), 0600) << suffix;
    }
  }
}

// What an earlier version left wider anywhere under the data folder (the sent
// archive, the logs) is private again once the program has started.
TEST(PrivateFiles, StartUpNarrowsEveryFolderAndFileUnderTheDataFolder) {
  TestApp t(false);
  const fs::path sent = t.dir() / "archive" / "sent" / "RO1" / "2026" / "FACT-0001";
  fs::create_directories(sent);
  fs::create_directories(t.dir() / "logs");
  std::ofstream(sent / "invoice.xml") << "<Invoice/>";
  std::ofstream(t.dir() / "logs" / "rovendra.log") << "x";
  for (const fs::path& p : {t.dir() / "archive", t.dir() / "archive" / "sent", sent, t.dir() / "logs"})
    ::chmod(p.c_str(), 0755);
  ::chmod((sent / "invoice.xml").c_str(), 0644);
  ::chmod((t.dir() / "logs" / "rovendra.log").c_str(), 0644);
  initialize_backend(t.app());
  ASSERT_TRUE(t.state().pool);
  for (const auto& e : fs::recursive_directory_iterator(t.dir())) {
    if (e.is_symlink()) continue;
    EXPECT_EQ(mode_of(e.path()), e.is_directory() ? 0700 : 0600) << e.path();
  }
}

// A chain of folders is private from the base down, old links of it included.
TEST(PrivateFiles, AChainOfFoldersIsNarrowedFromItsBase) {
  fixture::TempDir d;
  const fs::path base = d.path() / "data";
  fs::create_directories(base / "archive");
  ::chmod((base / "archive").c_str(), 0755);
  const mode_t was = ::umask(0);
  support::make_private_dirs_below(base, base / "archive" / "sent" / "RO1");
  ::umask(was);
  for (const fs::path& p : {base, base / "archive", base / "archive" / "sent", base / "archive" / "sent" / "RO1"})
    EXPECT_EQ(mode_of(p), 0700) << p;
}

TEST(PrivateFiles, NewFoldersAndFilesArePrivateAndWritesReplaceWhole) {
  fixture::TempDir d;
  const mode_t was = ::umask(0);
  const fs::path dir = d.path() / "a" / "b";
  support::make_private_dir(dir);
  support::write_private_file(dir / "f.xml", "<x/>");
  support::write_private_file(dir / "f.xml", "<y/>");
  ::umask(was);
  EXPECT_EQ(mode_of(d.path() / "a"), 0700);
  EXPECT_EQ(mode_of(dir), 0700);
  EXPECT_EQ(mode_of(dir / "f.xml"), 0600);
  std::ifstream in(dir / "f.xml");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "<y/>");
  EXPECT_FALSE(fs::exists(dir / "f.xml.part"));
  // A folder that cannot be written: the error says so and nothing is left behind.
  ::chmod(dir.c_str(), 0500);
  if (::geteuid() != 0) {
    EXPECT_THROW(support::write_private_file(dir / "g.xml", "z"), std::system_error);
    EXPECT_FALSE(fs::exists(dir / "g.xml.part"));
  }
  ::chmod(dir.c_str(), 0700);
}
