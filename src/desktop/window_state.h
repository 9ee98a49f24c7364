#pragma once
#include <filesystem>
#include <optional>

namespace tavorin::desktop {

// The main window's size, position and maximised flag, kept in
// ".window-state.json" in the application's configuration folder.
struct WindowState {
  int width = 1280;
  int height = 800;
  std::optional<int> x, y;  // none: centred
  bool maximized = false;
};

constexpr int kMinWidth = 1024;
constexpr int kMinHeight = 600;

// None when the file is missing or unreadable; sizes below the minimum are
// raised to it, absurd ones (beyond 32000) dropped.
std::optional<WindowState> load_window_state(const std::filesystem::path& file);
// Writes {"main": {...}} through a temporary file; false on failure.
bool save_window_state(const std::filesystem::path& file, const WindowState& s);

}  // namespace tavorin::desktop
