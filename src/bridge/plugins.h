#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <deque>

#include "platform/events.h"
#include "platform/known_folders.h"
#include "platform/shell.h"

namespace tavorin {
class App;
}

namespace tavorin::bridge {

using platform::Json;

// The shell's own commands for the page (POST /plugin/<name>/<command>):
//
//   dialog/message, dialog/open, dialog/save      native dialogs (or the scripted queue)
//   fs/write_text, fs/write_file                  a path picked in a save dialog of this run
//   fs/read_text, fs/read_file, fs/stat           a picked path or a file in the app's folders
//   fs/download_target, fs/upload                 a browser's downloads and uploads
//   opener/open_url                               http, https, mailto and tel addresses
//   opener/open_path                              a picked path or a file in the app's folders
//   clipboard/write_text
//   window/theme
//
// Each needs a signed-in session. A refusal answers 403 with a text and
// touches nothing on disk.
class PluginHost {
 public:
  struct Reply {
    int status = 200;
    Json body;
  };

  // `ui` is the desktop window's; none when running headless.
  PluginHost(App& app, std::shared_ptr<platform::DesktopUi> ui);

  // Answers nullopt when the command is not one of the host's.
  std::optional<Reply> call(const std::string& plugin, const std::string& command, const std::string& body);

  // The tests' answers for the next dialogs, used before the native dialog.
  std::size_t script_dialogs(const std::vector<Json>& answers);

  // The app's own folders where the page may read and open files.
  std::vector<std::filesystem::path> app_folders() const;

 private:
  Reply dialog(const std::string& command, const Json& args);
  Reply write(const Json& args, bool binary);
  Reply read(const Json& args, bool binary);
  Reply stat(const Json& args);
  Reply open_url(const Json& args);
  Reply open_path(const Json& args);
  Reply clipboard(const Json& args);
  // Without the desktop window (a browser on `tavorin serve`) there is no save
  // dialog: a file the page saves is written to a fresh folder of the app's
  // temporary folder and handed to the browser as a download.
  Reply download_target(const Json& args);
  // Nor an open dialog: a file the page sends (a backup to restore) is written,
  // in parts of one request each, to a fresh private file of the data folder,
  // whose path the page then hands to the command that reads it.
  Reply upload(const Json& args);

  enum class Access { Read, Write };
  // The refusal text, or none when the page may reach the path.
  std::optional<std::string> refuse_path(const std::string& path, Access access) const;
  // The database and its journal files: the page never reads or writes them,
  // since closing a descriptor of the open database drops SQLite's locks.
  bool is_database_file(const std::string& path) const;

  App& app_;
  std::shared_ptr<platform::DesktopUi> ui_;
  mutable std::mutex mu_;
  std::deque<Json> scripted_;
  std::set<std::string> saved_;   // picked in a save dialog: written and read
  std::set<std::string> opened_;  // picked in an open dialog: read only
  std::set<std::string> uploads_;  // begun by fs/upload: appended to
};

// The refusal text for a URL the opener must not open, or none.
std::optional<std::string> refuse_url(const std::string& url);

}  // namespace tavorin::bridge
