#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavorin::platform {

// A refusal of an OS facility; the text is the facility's own.
class FacilityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Launch at login. Every operation throws FacilityError when the OS refuses.
class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual bool is_enabled() = 0;
  // Afterwards the program starts at the user's sign-in with "--autostart".
  virtual void enable() = 0;
  virtual void disable() = 0;
};

// The XDG autostart entry "tavorin.desktop" in $XDG_CONFIG_HOME/autostart (or
// ~/.config/autostart). The folder is looked up on every call, so a changed
// environment is followed. `program` is the path put on the Exec line; none
// means the running executable.
class XdgAutostart final : public Autostart {
 public:
  explicit XdgAutostart(std::optional<std::filesystem::path> program = std::nullopt);
  bool is_enabled() override;
  void enable() override;
  void disable() override;

  // Where the entry lives; throws FacilityError when no folder can be named.
  static std::filesystem::path entry_path();
  // The whole entry for a program path; throws FacilityError when the path
  // cannot stand on an Exec line (a line break or other control character).
  static std::string entry_text(const std::filesystem::path& program);

 private:
  std::optional<std::filesystem::path> program_;
};

// Records the calls and holds the state in memory; `fail_with` makes every
// following call throw with that text.
class RecordingAutostart final : public Autostart {
 public:
  bool is_enabled() override;
  void enable() override;
  void disable() override;

  void fail_with(std::optional<std::string> text);
  bool enabled() const;
  std::vector<std::string> calls() const;

 private:
  void step(const char* name);
  mutable std::mutex mu_;
  bool enabled_ = false;
  std::optional<std::string> fail_;
  std::vector<std::string> calls_;
};

std::shared_ptr<Autostart> make_default_autostart();

}  // namespace tavorin::platform
