/*
 * Turns launch at login on and off by writing, reading and deleting one desktop entry file. The
 * XDG implementation keeps no copy of the state: each call works out the path again and looks at
 * the disk, so changes made by the desktop are seen. The recording implementation holds a flag and
 * a call list behind one mutex instead and can be told to fail. Both report refusals as
 * FacilityError.
 */
#include "platform/autostart.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "support/private_files.h"

namespace tavorin::platform {

namespace fs = std::filesystem;

namespace {

std::string strip_cr(std::string s) {
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

// One argument of an Exec line: quoted, with the characters that are special
// inside quotes escaped, then the backslashes escaped again for the string
// value itself, and a literal percent sign doubled.
std::string exec_argument(const std::string& raw) {
  std::string quoted = "\"";
  // Read as unsigned so that UTF-8 bytes from 0x80 up are not negative, which would make them fail
  // the control-character test.
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7f) throw FacilityError("Calea programului nu poate fi scrisă în intrarea de pornire.");
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += static_cast<char>(c);
  }
  quoted += '"';
  // The second pass must follow the first, since it also doubles the backslashes just added. The
  // path /opt/a$b is first quoted as "/opt/a\$b" and leaves as "/opt/a\\$b"; one backslash in the
  // path ends up as four.
  std::string out;
  for (char c : quoted) {
    if (c == '\\') out += "\\\\";
    else if (c == '%') out += "%%";
    else out += c;
  }
  return out;
}

}  // namespace

XdgAutostart::XdgAutostart(std::optional<fs::path> program) : program_(std::move(program)) {}

fs::path XdgAutostart::entry_path() {
  fs::path base;
  // An empty or relative XDG_CONFIG_HOME is treated as unset, and HOME decides.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && fs::path(x).is_absolute()) {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = fs::path(h) / ".config";
  } else {
    throw FacilityError("Dosarul de configurare al utilizatorului nu este cunoscut.");
  }
  return base / "autostart" / "tavorin.desktop";
}

std::string XdgAutostart::entry_text(const fs::path& program) {
  std::string s;
  s += "[Desktop Entry]\n";
  s += "Type=Application\n";
  s += "Version=1.0\n";
  s += "Name=Tavorin\n";
  // The option stands outside the quotes, so it reaches the program as an argument of its own.
  s += "Exec=" + exec_argument(program.string()) + " --autostart\n";
  s += "Terminal=false\n";
  s += "X-GNOME-Autostart-enabled=true\n";
  return s;
}

bool XdgAutostart::is_enabled() {
  const auto path = entry_path();
  std::error_code ec;
  const auto st = fs::status(path, ec);
  // A missing entry simply means disabled; other errors are raised, so that an unreadable state is
  // not reported as off.
  if (ec && ec != std::errc::no_such_file_or_directory)
    throw FacilityError("Intrarea de pornire nu poate fi citită: " + ec.message());
  if (!fs::is_regular_file(st)) return false;
  std::ifstream in(path);
  if (!in) throw FacilityError("Intrarea de pornire nu poate fi citită.");
  // The desktop may switch an entry off in place instead of removing it.
  std::string line;
  while (std::getline(in, line)) {
    line = strip_cr(line);
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

// Replaces the whole entry, so one that the desktop had switched off in place is on again
// afterwards.
void XdgAutostart::enable() {
  fs::path program;
  if (program_) {
    program = *program_;
  } else {
    std::error_code ec;
    program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw FacilityError("Calea programului nu poate fi aflată: " + ec.message());
  }
  // Built before anything touches the disk: a path that cannot be written on an Exec line throws
  // without leaving a new folder behind.
  const std::string text = entry_text(program);
  const auto path = entry_path();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) throw FacilityError("Dosarul de pornire automată nu poate fi creat: " + ec.message());
  // Written beside the entry and renamed over it, so a half-written entry is never read.
  try {
    support::write_private_file(path, text);
  } catch (const std::system_error& e) {
    throw FacilityError("Intrarea de pornire nu poate fi scrisă: " + e.code().message());
  }
}

void XdgAutostart::disable() {
  const auto path = entry_path();
  std::error_code ec;
  fs::remove(path, ec);  // an entry that is already gone is fine
  if (ec && ec != std::errc::no_such_file_or_directory)
    throw FacilityError("Intrarea de pornire nu poate fi ștearsă: " + ec.message());
}

// The caller must already hold mu_. The name is recorded before the throw, so failed calls appear
// in the list too, and since callers change enabled_ only after this step, a failure leaves the
// state as it was.
void RecordingAutostart::step(const char* name) {
  calls_.emplace_back(name);
  if (fail_) throw FacilityError(*fail_);
}

bool RecordingAutostart::is_enabled() {
  std::lock_guard lk(mu_);
  step("is_enabled");
  return enabled_;
}

void RecordingAutostart::enable() {
  std::lock_guard lk(mu_);
  step("enable");
  enabled_ = true;
}

void RecordingAutostart::disable() {
  std::lock_guard lk(mu_);
  step("disable");
  enabled_ = false;
}

// Passing no text ends the failures.
void RecordingAutostart::fail_with(std::optional<std::string> text) {
  std::lock_guard lk(mu_);
  fail_ = std::move(text);
}

// Reads the flag without recording a call or failing.
bool RecordingAutostart::enabled() const {
  std::lock_guard lk(mu_);
  return enabled_;
}

std::vector<std::string> RecordingAutostart::calls() const {
  std::lock_guard lk(mu_);
  return calls_;
}

std::shared_ptr<Autostart> make_default_autostart() { return std::make_shared<XdgAutostart>(); }

}  // namespace tavorin::platform
