/*
 * Writes short lines through log::RotatingFile with a limit of 100 bytes and reads the file back,
 * pinning that it starts over, while writing and at open, where it would otherwise grow past that
 * limit.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/log.h"
#include "support/app_fixture.h"

using namespace tavorin;
using tavorin::fixture::slurp;

namespace {
}  // namespace

TEST(LogFile, StartsAfreshInsteadOfGrowingPastTheLimit) {
  fixture::TempDir dir;
  const auto path = dir.path() / "rovendra.log";
  log::RotatingFile f(path, 100);
  const std::string line(30, 'a');
  for (int i = 0; i < 3; ++i) f.write(line + "\n");  // 93 bytes
  EXPECT_EQ(std::filesystem::file_size(path), 93u);
  f.write("second!\n");  // 101 bytes would pass the limit: the file restarts with this line
  EXPECT_EQ(slurp(path), "second!\n");
  for (int i = 0; i < 50; ++i) {
    f.write(line + "\n");
    EXPECT_LE(std::filesystem::file_size(path), 100u);
  }
}

TEST(LogFile, AFileAlreadyAtTheLimitIsReplacedAtOpen) {
  fixture::TempDir dir;
  const auto path = dir.path() / "rovendra.log";
  // Exactly 100 bytes: a file that merely equals the limit is replaced too.
  std::ofstream(path) << std::string(100, 'z');
  {
    log::RotatingFile f(path, 100);
    f.write("fresh\n");
  }
  EXPECT_EQ(slurp(path), "fresh\n");
  // Four bytes are below the limit, so this content stays and is appended to.
  std::ofstream(path, std::ios::trunc) << "old\n";
  {
    log::RotatingFile f(path, 100);
    f.write("new\n");
  }
  EXPECT_EQ(slurp(path), "old\nnew\n");
}
