/*
 * Keeps the main window's geometry in a small JSON file: loading checks each value by itself and
 * falls back to the defaults, and saving writes the same keys back.
 */
#include "desktop/window_state.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <system_error>

#include "support/private_files.h"

namespace tavorin::desktop {

namespace fs = std::filesystem;

std::optional<WindowState> load_window_state(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, broken JSON comes back as a discarded value and ends as none.
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("main") || !j["main"].is_object()) return std::nullopt;
  const auto& m = j["main"];
  auto num = [&](const char* k) -> std::optional<int> {
    auto it = m.find(k);
    // Fractions such as 1280.0 are floats to the parser and count as absent.
    if (it == m.end() || !it->is_number_integer()) return std::nullopt;
    auto v = it->get<long long>();
    if (v < -32000 || v > 32000) return std::nullopt;
    return static_cast<int>(v);
  };
  WindowState s;
  auto w = num("width"), h = num("height");
  // A width of 800 becomes 1024, while 0, -5 or 50000 leaves the default 1280.
  if (w && *w > 0) s.width = std::max(*w, kMinWidth);
  if (h && *h > 0) s.height = std::max(*h, kMinHeight);
  s.x = num("x");
  s.y = num("y");
  // A position needs both coordinates; one alone is dropped.
  if (!s.x || !s.y) s.x = s.y = std::nullopt;
  if (auto it = m.find("maximized"); it != m.end() && it->is_boolean()) s.maximized = it->get<bool>();
  return s;
}

bool save_window_state(const fs::path& file, const WindowState& s) {
  nlohmann::ordered_json m = nlohmann::ordered_json::object();
  m["width"] = s.width;
  m["height"] = s.height;
  if (s.x && s.y) {
    m["x"] = *s.x;
    m["y"] = *s.y;
  }
  m["maximized"] = s.maximized;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["main"] = m;
  std::error_code ec;
  // The error is not looked at here: the result rests on the write below.
  fs::create_directories(file.parent_path(), ec);
  try {
    support::write_private_file(file, j.dump() + "\n");
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace tavorin::desktop
