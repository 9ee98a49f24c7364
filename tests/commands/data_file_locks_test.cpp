// Work the program acknowledged must survive a crash even when another program
// (a backup tool, a database browser, the sqlite3 shell) read the database in
// the meantime. SQLite's locks are POSIX record locks, held by the process:
// closing any descriptor of the database file drops all of them, and the
// next reader then believes it is alone, checkpoints and deletes the live WAL
// while the program keeps writing into the deleted file. So nothing beside
// SQLite may open the database's files once the pool is open; each command
// below reports or touches the data folder's files, and is followed by such
// a reader, more writes, a SIGKILL and a restart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"

extern char** environ;

namespace {

using tavorin::Json;
using tavorin::fixture::Serve;

// Another process opens the database, reads it and closes it: on its close it
// checkpoints and removes the WAL when it takes itself for the last user.
void read_from_another_process(const std::filesystem::path& db) {
  std::vector<std::string> args = {"sqlite3", db.string(), "SELECT COUNT(*) FROM contacts;"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawnp(&pid, "sqlite3", &fa, nullptr, argv.data(), environ), 0) << "sqlite3 is needed";
  posix_spawn_file_actions_destroy(&fa);
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

struct Toucher {
  const char* name;
  const char* route;
  // The body; "{db}" stands for the database's path, "{wal}" for its WAL.
  const char* body;
  int status;
};

void PrintTo(const Toucher& t, std::ostream* os) { *os << t.route; }

std::string with_paths(std::string body, const std::filesystem::path& db) {
  for (auto [mark, path] : {std::pair<std::string, std::string>{"{db}", db.string()},
                            std::pair<std::string, std::string>{"{wal}", db.string() + "-wal"}})
    for (auto at = body.find(mark); at != std::string::npos; at = body.find(mark))
      body.replace(at, mark.size(), path);
  return body;
}

class DataFileLocks : public ::testing::TestWithParam<Toucher> {};

TEST_P(DataFileLocks, AcknowledgedWritesSurviveAnotherReaderAndAKill) {
  const Toucher& t = GetParam();
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db = data / "data.db";
  std::string company;
  std::vector<std::string> acknowledged;
  auto add_contact = [&](Serve& s, const std::string& name) {
    auto r = s.post("/ipc/create_contact", R"({"input":{"companyId":")" + company +
                                               R"(","contactType":"CUSTOMER","legalName":")" + name + R"("}})");
    ASSERT_EQ(r.first, 200) << r.second;
    acknowledged.push_back(name);
  };
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    ASSERT_EQ(s.post("/test/opener", R"({"record":true})").first, 200);
    auto co = s.post("/ipc/create_company",
                     R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
    ASSERT_EQ(co.first, 200) << co.second;
    company = Json::parse(co.second)["id"];
    add_contact(s, "Client Înainte");

    auto touched = s.post(t.route, with_paths(t.body, db));
    EXPECT_EQ(touched.first, t.status) << touched.second;

    read_from_another_process(db);
    for (const char* name : {"Client Unu", "Client Doi", "Client Trei"}) add_contact(s, name);
    read_from_another_process(db);
    add_contact(s, "Client Ultimul");

    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
  }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0) << s.first_line;
  auto c = tavorin::db::Connection::open(db.string());
  auto integrity = c.prepare("PRAGMA integrity_check");
  ASSERT_TRUE(integrity.step());
  EXPECT_EQ(integrity.get_text(0), "ok");
  std::vector<std::string> stored;
  auto q = c.prepare("SELECT legal_name FROM contacts ORDER BY rowid");
  while (q.step()) stored.push_back(q.get_text(0));
  EXPECT_EQ(stored, acknowledged);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommandOnTheDataFolder, DataFileLocks,
    ::testing::Values(Toucher{"app_info", "/ipc/get_app_info", "{}", 200},
                      Toucher{"db_path", "/ipc/get_db_path", "{}", 200},
                      Toucher{"archive_folder", "/ipc/open_archive_folder", "{}", 200},
                      Toucher{"stat_db", "/plugin/fs/stat", R"({"path":"{db}"})", 200},
                      Toucher{"read_db", "/plugin/fs/read_file", R"({"path":"{db}"})", 403},
                      Toucher{"read_wal", "/plugin/fs/read_text", R"({"path":"{wal}"})", 403}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
