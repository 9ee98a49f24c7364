#pragma once
#include <functional>
#include <string>
#include <vector>

// What the program needs of the desktop shell and the OS. Each has a real Linux
// implementation (desktop build) and a recording fake for tests.
namespace tavorin::platform {

class Window {
 public:
  virtual ~Window() = default;
  virtual void show() = 0;
  virtual void unminimize() = 0;
  virtual void set_focus() = 0;
  virtual void hide() = 0;
};

class OsNotifier {
 public:
  virtual ~OsNotifier() = default;
  // Throws when the OS refuses; callers ignore that.
  virtual void show(const std::string& title, const std::string& body) = 0;
};

struct TrayMenuEntry {
  std::string id;  // empty for a separator
  std::string text;
};

enum class TrayIconEvent { LeftClickUp, LeftClickDown, RightClick, MiddleClick, DoubleClick, Enter, Move, Leave };

class TrayHost {
 public:
  virtual ~TrayHost() = default;
  // Builds the icon with its menu; throws when the tray cannot be created.
  virtual void build(const std::vector<TrayMenuEntry>& menu, std::function<void(const std::string&)> on_menu,
                     std::function<void(TrayIconEvent)> on_icon) = 0;
};

// Ends the event loop (or the headless server) with an exit code.
using ExitRequest = std::function<void(int)>;

}  // namespace tavorin::platform
