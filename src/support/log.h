#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin::log {

enum class Level { Error = 0, Warn = 1, Info = 2, Debug = 3, Trace = 4 };
using Fields = std::vector<std::pair<std::string, std::string>>;

// One directive list: "info", "warn,rovendra_desktop_lib::anaf=debug". Returns
// false (and leaves `out` alone) when any directive does not parse.
struct Filter {
  Level default_level = Level::Info;
  std::vector<std::pair<std::string, Level>> targets;  // longest prefix wins
  bool enabled(std::string_view target, Level level) const;
  static Filter defaults();
  static bool parse(std::string_view text, Filter& out);
};

struct Options {
  Filter filter = Filter::defaults();
  bool color = true;
  bool console = true;
  std::filesystem::path file;  // empty: console only
};

// Reads TAVORIN_LOG and NO_COLOR the way start-up does.
Options options_from_env(const std::filesystem::path& log_dir);

// Installs the process-wide logging once; later calls change nothing.
void init(const Options& opts);
bool initialised();

void event(Level level, std::string_view target, std::string_view message, const Fields& fields = {});
inline void error(std::string_view t, std::string_view m, const Fields& f = {}) { event(Level::Error, t, m, f); }
inline void warn(std::string_view t, std::string_view m, const Fields& f = {}) { event(Level::Warn, t, m, f); }
inline void info(std::string_view t, std::string_view m, const Fields& f = {}) { event(Level::Info, t, m, f); }
inline void debug(std::string_view t, std::string_view m, const Fields& f = {}) { event(Level::Debug, t, m, f); }

// Tests watch events through this; it sees every event that passes the filter.
using Observer = std::function<void(Level, std::string_view target, std::string_view message, const Fields&)>;
int add_observer(Observer o);
void remove_observer(int id);

// The single writer of the log file: appends, and starts the file afresh when
// it already holds the limit at open or an append would take it past the limit.
class RotatingFile {
 public:
  RotatingFile(std::filesystem::path path, std::uintmax_t limit);
  ~RotatingFile();
  bool ok() const { return fd_ >= 0; }
  void write(std::string_view line);

 private:
  void reopen(bool truncate);
  std::filesystem::path path_;
  std::uintmax_t limit_;
  std::uintmax_t size_ = 0;
  int fd_ = -1;
};

constexpr std::uintmax_t kLogFileLimit = 40000;

}  // namespace tavorin::log
