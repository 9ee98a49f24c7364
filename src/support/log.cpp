/*
 * Filters log events by target and level, then writes each accepted one as a single line to
 * standard error and to a size-limited file. One process-wide state, guarded by one mutex, holds
 * the options, the file and the observers. init() fills in the options and file once; before that,
 * events pass the default filter and reach observers only. event() keeps the lock from filtering
 * to the last write, so lines from different threads do not mix.
 */
#include "support/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "support/text.h"

namespace tavorin::log {

namespace {

bool parse_level(std::string_view s, Level& out) {
  static const std::pair<std::string_view, Level> names[] = {
      {"error", Level::Error}, {"warn", Level::Warn},   {"info", Level::Info},
      {"debug", Level::Debug}, {"trace", Level::Trace},
  };
  for (auto& [n, l] : names) {
    if (text::iequals_ascii(s, n)) {
      out = l;
      return true;
    }
  }
  return false;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool valid_target(std::string_view t) {
  if (t.empty()) return false;
  // The cast matters: std::isalnum is undefined for negative char values, which non-ASCII bytes
  // can be.
  for (char c : t)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':')) return false;
  return true;
}

const char* level_name(Level l) {
  switch (l) {
    case Level::Error: return "ERROR";
    case Level::Warn: return " WARN";
    case Level::Info: return " INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "?";
}

const char* level_color(Level l) {
  switch (l) {
    case Level::Error: return "\x1b[31m";
    case Level::Warn: return "\x1b[33m";
    case Level::Info: return "\x1b[32m";
    default: return "\x1b[34m";
  }
}

// Leaves a simple value bare and quotes one that is empty or holds a space, quote, equals sign or
// control character. Line breaks become \n and \r, which keeps a field on its line. Backslashes
// are doubled only inside quotes: a\b stays as it is.
std::string quote_field(std::string_view v) {
  bool plain = !v.empty();
  for (char c : v)
    if (c == ' ' || c == '"' || c == '=' || static_cast<unsigned char>(c) < 0x20) plain = false;
  if (plain) return std::string(v);
  std::string out = "\"";
  for (char c : v) {
    if (c == '"' || c == '\\') out.push_back('\\');
    if (c == '\n') { out += "\\n"; continue; }
    if (c == '\r') { out += "\\r"; continue; }
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

struct State {
  std::mutex mu;
  Options opts;
  bool installed = false;
  std::unique_ptr<RotatingFile> file;
  std::map<int, Observer> observers;
  int next_id = 1;
};

State& st() {
  // Built on first use, so logging works even from another file's static initialiser.
  static State s;
  return s;
}

}  // namespace

Filter Filter::defaults() {
  Filter f;
  f.default_level = Level::Info;
  f.targets = {{"rovendra_desktop_lib::db::sql", Level::Warn}};
  return f;
}

bool Filter::parse(std::string_view text, Filter& out) {
  Filter f;
  f.targets = {};
  bool any = false;
  size_t pos = 0;
  // Reaching pos == size is allowed so that "info," ends on an empty last piece, which is skipped.
  // Text with only empty pieces leaves `any` false and is refused.
  while (pos <= text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view d = trim(text.substr(pos, comma - pos));
    pos = comma + 1;
    if (d.empty()) {
      if (comma == text.size()) break;
      continue;
    }
    size_t eq = d.find('=');
    Level l;
    if (eq == std::string_view::npos) {
      // A bare word is tried as a level first: "debug" sets the default level, while a word such
      // as "net" becomes a target open down to Trace.
      if (parse_level(d, l)) {
        f.default_level = l;
      } else if (valid_target(d)) {
        f.targets.emplace_back(std::string(d), Level::Trace);
      } else {
        return false;
      }
    } else {
      std::string_view t = trim(d.substr(0, eq));
      std::string_view lv = trim(d.substr(eq + 1));
      if (!valid_target(t) || !parse_level(lv, l)) return false;
      f.targets.emplace_back(std::string(t), l);
    }
    any = true;
    if (comma == text.size()) break;
  }
  if (!any) return false;
  out = std::move(f);
  return true;
}

bool Filter::enabled(std::string_view target, Level level) const {
  size_t best = 0;
  Level lim = default_level;
  bool found = false;
  for (auto& [t, l] : targets) {
    // A prefix must end at a "::" boundary: "a::b" covers "a::b" and "a::b::c" but not "a::bc".
    if (target.substr(0, t.size()) == t && (target.size() == t.size() || target.substr(t.size(), 2) == "::")) {
      // On equal length the earlier entry stays, so "net=warn,net=debug" gives warn.
      if (!found || t.size() > best) {
        best = t.size();
        lim = l;
        found = true;
      }
    }
  }
  // Smaller numbers are more severe: with the limit at Info (2), Warn (1) passes and Debug (3)
  // does not.
  return static_cast<int>(level) <= static_cast<int>(lim);
}

Options options_from_env(const std::filesystem::path& log_dir) {
  Options o;
  if (const char* f = std::getenv("TAVORIN_LOG")) {
    Filter parsed;
    // A list that does not parse leaves the default filter in place.
    if (Filter::parse(f, parsed)) o.filter = parsed;
  }
  const char* nc = std::getenv("NO_COLOR");
  // NO_COLOR set to an empty text keeps colours on.
  o.color = !(nc && *nc);
  if (!log_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(log_dir, ec);
    // If the directory cannot be made, the file path stays empty and logging goes to the console
    // alone.
    if (!ec && std::filesystem::is_directory(log_dir, ec)) o.file = log_dir / "rovendra.log";
  }
  return o;
}

void init(const Options& opts) {
  auto& s = st();
  std::lock_guard lk(s.mu);
  if (s.installed) return;
  s.opts = opts;
  if (!opts.file.empty()) {
    auto f = std::make_unique<RotatingFile>(opts.file, kLogFileLimit);
    // A file that cannot be opened is dropped, and logging still counts as installed without it.
    if (f->ok()) s.file = std::move(f);
  }
  s.installed = true;
}

bool initialised() {
  auto& s = st();
  std::lock_guard lk(s.mu);
  return s.installed;
}

void event(Level level, std::string_view target, std::string_view message, const Fields& fields) {
  auto& s = st();
  std::lock_guard lk(s.mu);
  const Filter& filter = s.installed ? s.opts.filter : Filter::defaults();
  if (!filter.enabled(target, level)) return;

  // Observers run with the mutex held, so they must not log or add or remove observers: the mutex
  // is not recursive and the call would deadlock.
  for (auto& [id, o] : s.observers) o(level, target, message, fields);
  if (!s.installed) return;

  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto t = system_clock::to_time_t(now);
  const auto us = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char ts[48];
  std::snprintf(ts, sizeof ts, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long long>(us));
  // The part after the level is built once for both outputs; only the console line may carry
  // colour codes.
  std::string rest;
  rest += ' ';
  rest.append(target);
  rest += ": ";
  rest.append(message);
  for (auto& [k, v] : fields) {
    rest += ' ';
    rest += k;
    rest += '=';
    rest += quote_field(v);
  }
  rest += '\n';

  if (s.opts.console) {
    std::string line = ts;
    line += ' ';
    if (s.opts.color) line += level_color(level);
    line += level_name(level);
    if (s.opts.color) line += "\x1b[0m";
    line += rest;
    // Standard output carries the one "listening" line the tests read; log lines go
    // to standard error so they never mix with it.
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  if (s.file) {
    std::string line = ts;
    line += ' ';
    line += level_name(level);
    line += rest;
    s.file->write(line);
  }
}

int add_observer(Observer o) {
  auto& s = st();
  std::lock_guard lk(s.mu);
  // Ids only count up, so a removed observer's id is not handed out again.
  int id = s.next_id++;
  s.observers.emplace(id, std::move(o));
  return id;
}

void remove_observer(int id) {
  auto& s = st();
  std::lock_guard lk(s.mu);
  s.observers.erase(id);
}

RotatingFile::RotatingFile(std::filesystem::path path, std::uintmax_t limit)
    : path_(std::move(path)), limit_(limit) {
  std::error_code ec;
  auto sz = std::filesystem::file_size(path_, ec);
  // A file already at the limit is emptied on opening. When its size cannot be read, as for a
  // missing file, it is opened for appending and created if needed.
  reopen(!ec && sz >= limit_);
}

RotatingFile::~RotatingFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RotatingFile::reopen(bool truncate) {
  if (fd_ >= 0) ::close(fd_);
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
  fd_ = ::open(path_.c_str(), flags, 0600);
  size_ = 0;
  if (fd_ >= 0) {
    struct stat sb{};
    // Content kept from an earlier run counts towards the limit; after truncation this is 0.
    if (::fstat(fd_, &sb) == 0) size_ = static_cast<std::uintmax_t>(sb.st_size);
  }
}

void RotatingFile::write(std::string_view line) {
  if (fd_ < 0) return;
  // With 39950 bytes held and a limit of 40000, a 60-byte line empties the file first, and the old
  // lines are not kept elsewhere. A line longer than the limit is still written whole to the
  // emptied file.
  if (size_ + line.size() > limit_) reopen(true);
  // reopen() may have failed; later writes then return at the first check.
  if (fd_ < 0) return;
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    // An error gives up the rest of this line, while a short write carries on; size_ counts only
    // bytes that were written.
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
    size_ += static_cast<std::uintmax_t>(n);
  }
}

}  // namespace tavorin::log
