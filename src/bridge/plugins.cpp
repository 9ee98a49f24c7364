/*
 * Answers the page's requests for desktop services: dialogs, files, the opener, the clipboard and
 * the window theme. PluginHost::call maps a plugin and command name to one handler, asks for an
 * active session for everything but the theme, and turns decoding errors into 400. Dialogs and
 * download targets record the paths they hand out in sets guarded by mu_, and refuse_path consults
 * those sets when a path comes back for reading, writing or opening. So write_text and write_file
 * must follow a save dialog or a download_target call, while reads may also reach the app's own
 * folders.
 */
#include "bridge/plugins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "support/log.h"
#include "commands/registry.h"
#include "error/app_error.h"
#include "state/app.h"
#include "support/base64.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/text.h"
#include "support/uploads.h"

namespace tavorin::bridge {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::plugins";
constexpr const char* kNoSession = "Comanda shell-ului necesită o sesiune activă: autentificați-vă.";
constexpr const char* kNotSaved = "Calea nu a fost aleasă într-un dialog de salvare.";
constexpr const char* kDatabaseFile = "Fișierele bazei de date nu pot fi citite sau scrise din pagină: ";

PluginHost::Reply refused(std::string text) { return {403, Json(std::move(text))}; }
PluginHost::Reply bad_args(const std::exception& e) { return {400, Json(std::string("invalid args: ") + e.what())}; }

std::string opt_text(const Json& j, const char* key) {
  return args::field<std::optional<std::string>>(j, key).value_or("");
}

// True when `p` is `root` or lies below it; both already canonical.
bool inside(const fs::path& root, const fs::path& p) {
  // An empty root would skip the loop and count every path as inside.
  if (root.empty()) return false;
  // Compared component by component, not as text: "/data/app2" starts with "/data/app" but is not
  // inside it.
  auto r = root.begin(), i = p.begin();
  for (; r != root.end(); ++r, ++i) {
    if (r->empty()) continue;  // a trailing separator
    if (i == p.end() || *i != *r) return false;
  }
  return true;
}

// weakly_canonical resolves the part of the path that exists and keeps the rest, so a file not yet
// created still gets an answer. An error gives the empty path, which callers must treat as "not
// inside".
fs::path canonical_or_empty(const fs::path& p) {
  std::error_code ec;
  auto c = fs::weakly_canonical(p, ec);
  return ec ? fs::path() : c;
}

std::vector<platform::FileFilter> read_filters(const Json& j) {
  std::vector<platform::FileFilter> out;
  auto it = j.find("filters");
  if (it == j.end() || it->is_null()) return out;
  for (auto& f : args::decode<std::vector<Json>>(*it)) {
    args::expect_object(f, "DialogFilter");
    out.push_back({args::field<std::string>(f, "name"), args::field<std::vector<std::string>>(f, "extensions")});
  }
  return out;
}

// Writes through a temporary file beside the target, so a failure part-way
// leaves the earlier file (or none) instead of a truncated one.
std::optional<std::string> write_whole(const fs::path& path, std::string_view data) {
  // The target "/a/b.txt" gets a temporary "/a/.b.txt.tavorin-XXXXXX". It has to sit in the same
  // folder, because rename cannot cross file systems.
  std::string tmpl = (path.parent_path() / ("." + path.filename().string() + ".tavorin-XXXXXX")).string();
  // mkstemp replaces the X's inside tmpl, so from here on tmpl names the real file for unlink and
  // rename. It creates the file for the owner alone, hence the fchmod to the usual 0644.
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return std::string(std::strerror(errno));
  ::fchmod(fd, 0644);
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The reason is copied before close and unlink, which may overwrite errno.
      std::string err = std::strerror(errno);
      ::close(fd);
      ::unlink(tmpl.c_str());
      return err;
    }
    // write may take fewer bytes than offered; the loop goes on from where it stopped.
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so the final name does not come to point at contents
  // that never reached the disk.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string err = std::strerror(errno);
    ::unlink(tmpl.c_str());
    return err;
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    std::string err = std::strerror(errno);
    ::unlink(tmpl.c_str());
    return err;
  }
  return std::nullopt;
}

// Replaces `out` with the whole file; like write_whole it answers nullopt on success and the
// reason otherwise. On a read error `out` may hold the part read so far.
std::optional<std::string> read_whole(const fs::path& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string(std::strerror(errno));
  // A folder can be opened read-only, so the type is checked here, and on the descriptor, so that
  // it is the opened file that is judged.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::string("nu este un fișier");
  }
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string err = std::strerror(errno);
      ::close(fd);
      return err;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return std::nullopt;
}

}  // namespace

// Answers nullopt when the address may be opened, otherwise the text to show the user. Without a
// colon the scheme is "" and the address is refused.
std::optional<std::string> refuse_url(const std::string& url) {
  const auto colon = url.find(':');
  const std::string scheme = text::ascii_lower(colon == std::string::npos ? "" : url.substr(0, colon));
  bool ok = scheme == "mailto" || scheme == "tel" ||
            ((scheme == "http" || scheme == "https") && url.compare(colon + 1, 2, "//") == 0 && url.size() > colon + 3);
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7f) ok = false;  // blanks and control characters never belong in an address
  if (ok) return std::nullopt;
  // The scheme is quoted back only when it has 1 to 16 characters, which keeps a long text before
  // the first colon out of the message.
  return "Adresa nu poate fi deschisă: sunt permise doar adresele http, https, mailto și tel" +
         (scheme.empty() || scheme.size() > 16 ? std::string(".") : " (nu „" + scheme + ":”).");
}

PluginHost::PluginHost(App& app, std::shared_ptr<platform::DesktopUi> ui) : app_(app), ui_(std::move(ui)) {}

// Queues answers that dialog() uses in place of real dialogs, one per call, in order. The result
// is the whole queue's length: two waiting and three added give 5.
std::size_t PluginHost::script_dialogs(const std::vector<Json>& answers) {
  std::lock_guard lk(mu_);
  for (auto& a : answers) scripted_.push_back(a);
  return scripted_.size();
}

std::vector<fs::path> PluginHost::app_folders() const {
  fs::path data, log;
  // The data folder may be unavailable; `data` then stays empty and the remaining folders are
  // still resolved.
  try {
    data = app_.app_data_dir();
  } catch (...) {
  }
  log = app_.log_dir();
  auto k = platform::resolve_known_folders(data, log);
  std::vector<fs::path> out;
  for (auto& p : {k.data, k.config, k.cache, k.log, k.temp})
    if (!p.empty()) out.push_back(p);
  return out;
}

// Both sides are resolved to real paths, so a symbolic link to the database is recognised as well.
bool PluginHost::is_database_file(const std::string& path) const {
  fs::path db;
  try {
    db = app_.db_file();
  } catch (...) {
    return false;
  }
  std::error_code ec;
  const auto real = fs::weakly_canonical(fs::path(path), ec);
  if (ec) return false;
  const auto real_db = fs::weakly_canonical(db, ec);
  if (ec) return false;
  // SQLite keeps its journals beside the database under these suffixes. concat adds no separator,
  // so "x.db" gives "x.db-wal".
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    if (real == fs::path(real_db).concat(suffix)) return true;
  return false;
}

// Answers nullopt when the path is allowed, otherwise the reason for the user. Cheap checks on the
// text come first, then the paths handed out earlier, and last, for reads only, the app's folders.
// A NUL is refused because system calls would see only the text before it.
std::optional<std::string> PluginHost::refuse_path(const std::string& path, Access access) const {
  if (path.empty() || path.find('\0') != std::string::npos) return "Calea lipsește sau nu este validă.";
  const fs::path p(path);
  if (!p.is_absolute()) return "Calea trebuie să fie absolută: " + path;
  for (auto& part : p)
    if (part == "..") return "Calea nu poate conține componente „..”: " + path;
  // The same form that dialog() and download_target() store, so "/a//b.txt" finds an entry
  // "/a/b.txt". Changing it in one place alone would make handed-out paths unknown.
  const std::string norm = p.lexically_normal().string();
  {
    // A path from a save dialog may be written and read back; one from an open dialog may only be
    // read. The match is exact, so picking a folder does not by itself admit the files in it.
    std::lock_guard lk(mu_);
    if (saved_.count(norm)) return std::nullopt;
    if (access == Access::Read && opened_.count(norm)) return std::nullopt;
  }
  if (access == Access::Write) return std::string(kNotSaved);
  // Inside the app's folders, judged on the real path: a symbolic link below
  // them that points elsewhere does not carry the page out.
  const auto real = canonical_or_empty(p);
  // Only chooses between the two messages at the end; it never allows a path.
  bool lexically_inside = false;
  for (auto& root : app_folders()) {
    if (inside(root.lexically_normal(), p.lexically_normal())) lexically_inside = true;
    const auto real_root = canonical_or_empty(root);
    if (!real.empty() && !real_root.empty() && inside(real_root, real)) return std::nullopt;
  }
  if (lexically_inside) return "Calea trece printr-o legătură simbolică în afara dosarelor aplicației: " + path;
  return "Calea este în afara dosarelor permise: " + path;
}

std::optional<PluginHost::Reply> PluginHost::call(const std::string& plugin, const std::string& command,
                                                  const std::string& body) {
  enum class Kind {
    Dialog, WriteText, WriteFile, ReadText, ReadFile, Stat, OpenUrl, OpenPath, Clipboard, Theme, DownloadTarget, Upload
  };
  // Names are matched before the session is checked, so an unknown pair gives nullopt with or
  // without a session, and the caller can tell "no such command" from a refusal.
  Kind kind;
  if (plugin == "dialog" && (command == "message" || command == "open" || command == "save")) kind = Kind::Dialog;
  else if (plugin == "fs" && command == "write_text") kind = Kind::WriteText;
  else if (plugin == "fs" && command == "write_file") kind = Kind::WriteFile;
  else if (plugin == "fs" && command == "read_text") kind = Kind::ReadText;
  else if (plugin == "fs" && command == "read_file") kind = Kind::ReadFile;
  else if (plugin == "fs" && command == "stat") kind = Kind::Stat;
  else if (plugin == "fs" && command == "download_target") kind = Kind::DownloadTarget;
  else if (plugin == "fs" && command == "upload") kind = Kind::Upload;
  else if (plugin == "opener" && command == "open_url") kind = Kind::OpenUrl;
  else if (plugin == "opener" && command == "open_path") kind = Kind::OpenPath;
  else if (plugin == "clipboard" && command == "write_text") kind = Kind::Clipboard;
  else if (plugin == "window" && command == "theme") kind = Kind::Theme;
  else return std::nullopt;

  // The window's theme is a query the sign-in screen makes too; every other
  // command reaches the user's files, programs or clipboard.
  if (kind == Kind::Theme) {
    auto t = ui_ ? ui_->theme() : std::nullopt;
    if (!ui_) return Reply{404, Json("Plugin command window/theme not available without the desktop window")};
    return Reply{200, t ? Json(*t) : Json(nullptr)};
  }
  // Checked before the body is parsed: without an active session even malformed arguments answer
  // 403, not 400.
  auto state = app_.state();
  std::uint8_t role = kRoleNone;
  if (!state || state->session->check_and_touch(now_unix(), cmd::idle_timeout_secs(), role) != Session::Check::Active)
    return refused(kNoSession);

  Json j;
  try {
    // An empty body counts as "{}", so a command sent without arguments fails, if at all, on the
    // field it misses.
    j = args::parse_strict(body.empty() ? std::string_view("{}") : std::string_view(body));
    args::expect_object(j, "PluginArgs");
  } catch (const std::exception& e) {
    return bad_args(e);
  }
  try {
    // Handlers report bad input by throwing DecodeError or std::invalid_argument, which become 400
    // below; other exceptions pass on to the caller of call().
    switch (kind) {
      case Kind::Dialog: return dialog(command, j);
      case Kind::WriteText: return write(j, false);
      case Kind::WriteFile: return write(j, true);
      case Kind::ReadText: return read(j, false);
      case Kind::ReadFile: return read(j, true);
      case Kind::Stat: return stat(j);
      case Kind::OpenUrl: return open_url(j);
      case Kind::OpenPath: return open_path(j);
      case Kind::Clipboard: return clipboard(j);
      case Kind::DownloadTarget: return download_target(j);
      case Kind::Upload: return upload(j);
      case Kind::Theme: break;
    }
  } catch (const args::DecodeError& e) {
    return bad_args(e);
  } catch (const std::invalid_argument& e) {
    return bad_args(e);
  }
  return Reply{404, nullptr};
}

PluginHost::Reply PluginHost::dialog(const std::string& command, const Json& j) {
  Json answer;
  bool scripted = false;
  {
    // The lock covers only the pop. The window is asked without it, so other calls that need mu_
    // do not wait while a dialog is open. The answer is taken before the arguments are decoded, so
    // a call that ends in 400 uses one up too.
    std::lock_guard lk(mu_);
    if (!scripted_.empty()) {
      answer = std::move(scripted_.front());
      scripted_.pop_front();
      scripted = true;
    }
  }
  if (command == "message") {
    platform::MessageBoxRequest r;
    r.message = args::field<std::string>(j, "message");
    r.title = opt_text(j, "title");
    r.kind = opt_text(j, "kind");
    r.buttons = opt_text(j, "buttons");
    if (r.buttons.empty()) r.buttons = "Ok";
    if (!scripted) {
      if (!ui_) return {404, Json("Plugin command dialog/message not available without the desktop window")};
      answer = ui_->message(r);
    }
    // Anything but a string, such as a scripted null, counts as "Cancel".
    if (!answer.is_string()) answer = "Cancel";
    return {200, answer};
  }

  platform::FileDialogRequest r;
  r.save = command == "save";
  r.title = opt_text(j, "title");
  r.default_path = opt_text(j, "defaultPath");
  r.filters = read_filters(j);
  if (!r.save) {
    r.multiple = args::field<std::optional<bool>>(j, "multiple").value_or(false);
    r.directory = args::field<std::optional<bool>>(j, "directory").value_or(false);
  }
  if (!scripted) {
    if (!ui_) return {404, Json("Plugin command dialog/" + command + " not available without the desktop window")};
    auto picked = ui_->pick(r);
    // Brought to the shape a scripted answer has: null for a cancel, an array for a multiple
    // choice, else one string. Both kinds then go through the same checks.
    if (!picked || picked->empty()) answer = nullptr;
    else if (r.multiple) answer = Json(*picked);
    else answer = Json((*picked)[0]);
  }
  // Only absolute paths count as picked; anything else reads as a cancel.
  std::vector<std::string> paths;
  // Of a scripted ["/a/x.pdf", "y.pdf"] only "/a/x.pdf" is kept.
  auto take = [&](const Json& v) {
    if (v.is_string() && fs::path(v.get<std::string>()).is_absolute()) paths.push_back(v.get<std::string>());
  };
  if (answer.is_array()) for (auto& v : answer) take(v);
  else take(answer);
  if (paths.empty()) return {200, nullptr};
  {
    std::lock_guard lk(mu_);
    // This is what later lets refuse_path accept the paths. Nothing here removes them again, so
    // they hold as long as the host does.
    for (auto& p : paths) (r.save ? saved_ : opened_).insert(fs::path(p).lexically_normal().string());
  }
  // An array answer stays an array even when one path is left, so a page that asked for several
  // need not handle a lone string.
  if (r.multiple || answer.is_array()) return {200, Json(paths)};
  return {200, Json(paths[0])};
}

PluginHost::Reply PluginHost::download_target(const Json& j) {
  // The name alone, as the page proposes it ("facturi.xlsx"): no folder, no
  // hidden file, nothing but what a file name holds.
  std::string name = fs::path(args::field<std::string>(j, "name")).filename().string();
  // Separators go before the leading dots, as removing them can bring dots to the front:
  // "..\..\a.txt" becomes "....a.txt", then "a.txt". A name of dots alone ends empty and becomes
  // "export.txt".
  std::string clean;
  for (char c : name)
    if (c != '/' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) clean.push_back(c);
  while (!clean.empty() && clean.front() == '.') clean.erase(clean.begin());
  if (clean.empty()) clean = "export.txt";
  const auto folders = platform::resolve_known_folders(fs::path(), app_.log_dir());
  if (folders.temp.empty()) return {500, Json("Dosarul temporar al aplicației nu este disponibil.")};
  // One folder per download, so two exports of one name never meet.
  const fs::path dir = folders.temp / "descarcari" / (std::to_string(now_unix()) + "-" + tavorin::random_hex(6));
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return {500, Json("Dosarul descărcării nu a putut fi creat: " + ec.message())};
  // Walks up from the new folder and stops before folders.temp, so the download's folder and
  // "descarcari" are set to owner-only access and the temporary folder itself is left as it is.
  for (fs::path p = dir; p != folders.temp && p.has_parent_path(); p = p.parent_path())
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
  const std::string path = (dir / clean).lexically_normal().string();
  {
    std::lock_guard lk(mu_);
    // Counts as chosen in a save dialog, so the page can write to the path without asking the
    // user.
    saved_.insert(path);
  }
  return {200, Json(path)};
}

// Stores a file the page sends in base64 parts. The first call has no "path" and creates the file;
// later calls pass back the path it answered and append, so the page must send the parts in order.
PluginHost::Reply PluginHost::upload(const Json& j) {
  const auto text = args::field<std::string>(j, "data");
  auto bytes = support::base64_decode(text);
  if (!bytes) throw std::invalid_argument(text.size() % 4 ? "base64 text of a bad length" : "not a base64 text");
  const auto more = args::field<std::optional<std::string>>(j, "path");
  fs::path data_dir;
  try {
    data_dir = app_.app_data_dir();
  } catch (...) {
    return {500, Json("Dosarul de date al aplicației nu este disponibil.")};
  }
  fs::path path;
  int fd = -1;
  if (more) {
    // A further part of a file this run began: appended, nowhere else.
    path = fs::path(*more).lexically_normal();
    {
      std::lock_guard lk(mu_);
      if (!uploads_.count(path.string())) return refused("Fișierul nu a fost început de pagină: " + *more);
    }
    // Without O_CREAT a file deleted between two parts is an error, not a new file holding only
    // the tail. O_NOFOLLOW refuses a symbolic link put in its place.
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  } else {
    // Only the extension of the page's name is kept; the file is a fresh one
    // of the data folder, readable by the user alone.
    std::string ext;
    // "scan.PDF" gives "pdf": the dot is dropped by the filter, letters are lower-cased, and at
    // most 8 characters are kept.
    const std::string given = fs::path(args::field<std::string>(j, "name")).extension().string();
    for (char c : given)
      if (std::isalnum(static_cast<unsigned char>(c)) && ext.size() < 8) ext.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    path = data_dir / (std::string(support::kUploadPrefix) + std::to_string(now_unix()) + "_" + tavorin::random_hex(8) +
                       (ext.empty() ? "" : "." + ext));
    // O_EXCL makes the call fail rather than reuse an existing file, should a name ever come up
    // twice.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  if (fd < 0) return {500, Json("Fișierul trimis nu a putut fi scris (" + std::string(std::strerror(errno)) + ").")};
  const char* p = bytes->data();
  size_t left = bytes->size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string err = std::strerror(errno);
      ::close(fd);
      std::error_code ec;
      // A part that fails half-way leaves an unknown tail, so the whole file goes, earlier parts
      // included, and its path is forgotten. The page has to begin again without "path".
      fs::remove(path, ec);
      std::lock_guard lk(mu_);
      uploads_.erase(path.string());
      return {500, Json("Fișierul trimis nu a putut fi scris (" + err + ").")};
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
  {
    std::lock_guard lk(mu_);
    uploads_.insert(path.string());
  }
  return {200, Json(path.string())};
}

// Binary data comes as base64 in "data", text as it is in "contents". Either is decoded before the
// path is judged, so broken base64 answers 400 even for a path that would be refused.
PluginHost::Reply PluginHost::write(const Json& j, bool binary) {
  const auto path = args::field<std::string>(j, "path");
  std::string data;
  if (binary) {
    const auto text = args::field<std::string>(j, "data");
    auto bytes = support::base64_decode(text);
    if (!bytes) throw std::invalid_argument(text.size() % 4 ? "base64 text of a bad length" : "not a base64 text");
    data = std::move(*bytes);
  } else {
    data = args::field<std::string>(j, "contents");
  }
  if (auto why = refuse_path(path, Access::Write)) return refused(*why);
  // Even when picked in a save dialog: the rename would replace the open database.
  if (is_database_file(path)) return refused(std::string(kDatabaseFile) + path);
  if (auto err = write_whole(fs::path(path).lexically_normal(), data)) {
    log::warn(kTarget, "file write failed", {{"err", *err}});
    return {500, Json("Fișierul nu a putut fi scris: " + path + " (" + *err + ")")};
  }
  return {200, nullptr};
}

PluginHost::Reply PluginHost::read(const Json& j, bool binary) {
  const auto path = args::field<std::string>(j, "path");
  // Asked before refuse_path, which could allow the file as one picked in a dialog or lying in an
  // app folder.
  if (is_database_file(path)) return refused(std::string(kDatabaseFile) + path);
  if (auto why = refuse_path(path, Access::Read)) return refused(*why);
  std::string data;
  if (auto err = read_whole(path, data)) return {500, Json("Fișierul nu a putut fi citit: " + path + " (" + *err + ")")};
  if (binary) return {200, Json(support::base64_encode(data))};
  // Text goes to the page as a JSON string: it must be UTF-8.
  try {
    // dump() is called only because it throws on bytes that are not UTF-8; its result is dropped.
    // Failing here gives the page a clear message instead of an error when the reply is written
    // out.
    Json text(data);
    (void)text.dump();
    return {200, std::move(text)};
  } catch (...) {
  }
  return {500, Json("Fișierul nu este un text UTF-8: " + path)};
}

PluginHost::Reply PluginHost::stat(const Json& j) {
  const auto path = args::field<std::string>(j, "path");
  if (auto why = refuse_path(path, Access::Read)) return refused(*why);
  // stat follows symbolic links, so size and type are those of the target. Something that is
  // neither file nor folder answers false to both questions.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {500, Json("Fișierul nu poate fi citit: " + path + " (" + std::strerror(errno) + ")")};
  Json out = Json::object();
  out["size"] = static_cast<std::uint64_t>(st.st_size);
  out["isFile"] = S_ISREG(st.st_mode);
  out["isDirectory"] = S_ISDIR(st.st_mode);
  // Milliseconds since 1970: 1700000000 s and 250000000 ns give 1700000000250.
  out["mtime"] = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return {200, out};
}

PluginHost::Reply PluginHost::open_url(const Json& j) {
  const auto url = args::field<std::string>(j, "url");
  if (auto why = refuse_url(url)) return refused(*why);
  try {
    app_.opener()->open(url);
  } catch (const std::exception& e) {
    return {500, Json(std::string(e.what()))};
  }
  return {200, nullptr};
}

PluginHost::Reply PluginHost::open_path(const Json& j) {
  const auto path = args::field<std::string>(j, "path");
  if (auto why = refuse_path(path, Access::Read)) return refused(*why);
  std::error_code ec;
  // Tested here so that a missing file gets its own message rather than whatever the opener
  // reports.
  if (!fs::exists(path, ec)) return {500, Json("Fișierul nu există: " + path)};
  try {
    // Opening needs only read access, so a file just saved, one picked for opening and one in the
    // app's folders all qualify.
    app_.opener()->open(fs::path(path).lexically_normal().string());
  } catch (const std::exception& e) {
    return {500, Json(std::string(e.what()))};
  }
  return {200, nullptr};
}

PluginHost::Reply PluginHost::clipboard(const Json& j) {
  // Decoded before the window is looked for, so a missing "text" is a 400 even when there is no
  // window.
  const auto text = args::field<std::string>(j, "text");
  if (!ui_) return {404, Json("Plugin command clipboard/write_text not available without the desktop window")};
  try {
    ui_->write_clipboard(text);
  } catch (const std::exception& e) {
    return {500, Json(std::string("Clipboard-ul nu a putut fi scris: ") + e.what())};
  }
  return {200, nullptr};
}

}  // namespace tavorin::bridge
