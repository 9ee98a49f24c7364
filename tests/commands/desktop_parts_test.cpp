// The parts of the desktop shell that need no display: the single-instance
// socket and the saved window state.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "desktop/single_instance.h"
#include "desktop/window_state.h"
#include "support/app_fixture.h"

using namespace tavorin;
using namespace tavorin::desktop;
namespace fs = std::filesystem;

// Both parts are run on real files in a temporary folder. A start calls acquire on a socket path:
// it either owns the path and answers later starts through its callback, or finds an owner, hands
// over and gets HandedOver. hand_over alone only asks whether somebody answers. The window state
// goes out to a JSON file and comes back through load_window_state, which returns nothing when no
// usable main entry is found.
TEST(SingleInstance, TheSecondStartHandsOverAndAStaleSocketIsTakenOver) {
  fixture::TempDir dir;
  const auto sock = dir.path() / "app.sock";
  std::atomic<int> restored{0};
  {
    SingleInstance first;
    ASSERT_EQ(first.acquire(sock, [&] { ++restored; }), SingleInstance::Outcome::First);
    SingleInstance second;
    EXPECT_EQ(second.acquire(sock, [] {}), SingleInstance::Outcome::HandedOver);
    EXPECT_TRUE(SingleInstance::hand_over(sock));
    // One call came from the second acquire and one from the bare hand_over. The counter is read
    // without waiting, so the callback must have run before hand_over returns.
    EXPECT_EQ(restored, 2);
  }
  // The first one ended: nobody answers, and a new start becomes the first.
  EXPECT_FALSE(SingleInstance::hand_over(sock));
  // Binding a socket to a path that already exists fails, so acquire has to clear the leftover
  // first.
  std::ofstream(sock) << "left over";  // a file where the socket was
  SingleInstance again;
  EXPECT_EQ(again.acquire(sock, [] {}), SingleInstance::Outcome::First);
  EXPECT_TRUE(SingleInstance::hand_over(sock));
}

TEST(SingleInstance, EachDataFolderHasItsOwnSocket) {
  setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  const auto plain = SingleInstance::socket_path(std::nullopt);
  EXPECT_EQ(plain, fs::path("/run/user/4242/com.merovan.rovendra.sock"));
  const auto a = SingleInstance::socket_path(fs::path("/tmp/a"));
  EXPECT_NE(a, plain);
  // A trailing slash names the same folder. Two sockets for it would let two instances open the
  // same data.
  EXPECT_EQ(a, SingleInstance::socket_path(fs::path("/tmp/a/")));
  EXPECT_NE(a, SingleInstance::socket_path(fs::path("/tmp/b")));
  unsetenv("XDG_RUNTIME_DIR");
}

TEST(WindowState, SavedAndLoadedWithItsLimits) {
  fixture::TempDir dir;
  const auto file = dir.path() / "cfg" / ".window-state.json";
  EXPECT_EQ(load_window_state(file), std::nullopt);
  // The cfg folder does not exist yet, so saving has to create it.
  ASSERT_TRUE(save_window_state(file, {1400, 900, 10, 20, true}));
  EXPECT_EQ(fixture::mode_of(file), 0600);  // private like every file of the program
  auto s = load_window_state(file);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, 1400);
  EXPECT_EQ(s->height, 900);
  EXPECT_EQ(s->x, 10);
  EXPECT_EQ(s->y, 20);
  EXPECT_TRUE(s->maximized);

  // A width of 0 marks a text that must load as nothing. In the third row the size falls back to
  // 1280 by 800, and x without y gives no position.
  struct Case {
    const char* text;
    int width, height;
    bool positioned;
  } cases[] = {
      {R"({"main":{"width":300,"height":200,"x":5,"y":6}})", kMinWidth, kMinHeight, true},  // raised to the minimum
      {R"({"main":{"width":1300,"height":810}})", 1300, 810, false},                         // no position: centred
      {R"({"main":{"width":99999999,"height":"800","x":1}})", 1280, 800, false},              // nonsense dropped
      {R"({"other":{}})", 0, 0, false},
      {"not json", 0, 0, false},
  };
  for (auto& c : cases) {
    std::ofstream(file, std::ios::trunc) << c.text;
    auto l = load_window_state(file);
    if (c.width == 0) {
      EXPECT_FALSE(l) << c.text;
      continue;
    }
    ASSERT_TRUE(l) << c.text;
    EXPECT_EQ(l->width, c.width) << c.text;
    EXPECT_EQ(l->height, c.height) << c.text;
    EXPECT_EQ(l->x.has_value(), c.positioned) << c.text;
  }
}
