#pragma once
#include <functional>
#include <optional>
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

struct MessageBoxRequest {
  std::string message;
  std::string title;    // empty: the product name
  std::string kind;     // "info", "warning", "error" or empty
  std::string buttons;  // "Ok", "OkCancel", "YesNo"
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::string default_path;  // a file name, or a path whose folder opens first
  std::vector<FileFilter> filters;
  bool multiple = false;   // open only
  bool directory = false;  // open only: pick a folder
};

// The native dialogs, clipboard and theme of the desktop window. Every call
// may come from any thread and waits for the user's answer.
class DesktopUi {
 public:
  virtual ~DesktopUi() = default;
  // The label of the button pressed ("Ok", "Cancel", "Yes", "No").
  virtual std::string message(const MessageBoxRequest& r) = 0;
  // The picked paths; none when the user cancelled.
  virtual std::optional<std::vector<std::string>> pick(const FileDialogRequest& r) = 0;
  // Throws std::runtime_error when the clipboard cannot be written.
  virtual void write_clipboard(const std::string& text) = 0;
  // "light" or "dark"; none when the window cannot tell.
  virtual std::optional<std::string> theme() = 0;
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
  // The text shown over the icon, applied on the thread that owns the tray
  // before the call returns. Throws when the tray cannot take it.
  virtual void set_tooltip(const std::string& text) = 0;
};

// Ends the event loop (or the headless server) with an exit code.
using ExitRequest = std::function<void(int)>;

}  // namespace tavorin::platform
