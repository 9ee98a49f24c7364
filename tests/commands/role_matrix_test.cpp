// Every command name of the product called as every role: the guard refuses
// exactly what the role table forbids, whether or not the command is built yet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "support/app_fixture.h"

using namespace tavorin;
using fixture::TestApp;

namespace {
struct Allowed {
  const char* name;
  std::uint8_t last_role;
};
const Allowed kTable[] = {
#include "role_table.inc"
};
}  // namespace

TEST(RoleMatrix, EveryCommandAsEveryRole) {
  ASSERT_EQ(std::size(kTable), 434u);
  // Commands that reach a handler must not reach the network.
  setenv("TAVORIN_FORMS_BASE_URL", "http://127.0.0.1:1", 1);
  TestApp t;
  const struct {
    const char* role;
    std::uint8_t byte;
  } roles[] = {{"admin", kRoleAdmin}, {"contabil", kRoleContabil}, {"operator", kRoleOperator}, {"viewer", kRoleViewer}};
  for (auto& r : roles) {
    for (auto& c : kTable) {
      t.sign_in(r.role);
      const bool forbidden = t.call_text(c.name) == R"("FORBIDDEN")";
      EXPECT_EQ(forbidden, r.byte > c.last_role) << r.role << " " << c.name;
    }
  }
  unsetenv("TAVORIN_FORMS_BASE_URL");
}

TEST(RoleMatrix, PublicCommandsNeedNoSession) {
  TestApp t;
  for (auto name : {"auth_status", "get_app_info"}) {
    auto r = t.call(name);
    EXPECT_TRUE(r.ok) << name << " " << r.value;
  }
  for (auto name : {"auth_login", "auth_setup_admin"}) {
    const auto text = t.call_text(name);
    EXPECT_NE(text, R"("UNAUTHORIZED")") << name;
    EXPECT_NE(text, R"("FORBIDDEN")") << name;
  }
}

// A command built without its row would be guarded by the prefix rules alone;
// the public ones need no session and so no row.
TEST(RoleMatrix, EveryRegisteredCommandHasItsRowAndTheGuardAgrees) {
  std::map<std::string, std::uint8_t> rows;
  for (auto& c : kTable) EXPECT_TRUE(rows.emplace(c.name, c.last_role).second) << c.name << " listed twice";
  const auto names = cmd::command_table().names();
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) {
    if (cmd::is_public_command(name)) continue;
    auto it = rows.find(name);
    if (it == rows.end()) {
      ADD_FAILURE() << name << " is registered but has no row in role_table.inc";
      continue;
    }
    EXPECT_EQ(cmd::last_allowed_role(name), it->second) << name;
  }
}
