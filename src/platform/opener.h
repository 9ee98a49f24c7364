#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/autostart.h"  // FacilityError

namespace tavorin::platform {

// Opens a file or folder with the system's default program. Throws
// FacilityError with the reason when that cannot be done.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual void open(const std::string& target) = 0;
};

// Runs `xdg-open TARGET` by argument list (posix_spawn, no shell), stdin from
// /dev/null. A launcher that ends with a non-zero code is a failure; one still
// running after `wait` is left to finish on its own and counts as done.
class XdgOpener final : public Opener {
 public:
  explicit XdgOpener(std::string program = "xdg-open",
                     std::chrono::milliseconds wait = std::chrono::milliseconds(10000));
  void open(const std::string& target) override;

 private:
  std::string program_;
  std::chrono::milliseconds wait_;
};

class RecordingOpener final : public Opener {
 public:
  void open(const std::string& target) override;
  void fail_with(std::optional<std::string> text);
  std::vector<std::string> opened() const;

 private:
  mutable std::mutex mu_;
  std::optional<std::string> fail_;
  std::vector<std::string> opened_;
};

std::shared_ptr<Opener> make_default_opener();

}  // namespace tavorin::platform
