#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tavorin::desktop {

// One running program per user (and data folder): a Unix socket in the
// runtime folder. A second start finds the socket answering, asks the running
// program to bring its window back and ends.
class SingleInstance {
 public:
  // The socket for this user and, when one is given, this data folder.
  static std::filesystem::path socket_path(const std::optional<std::filesystem::path>& data_dir);

  // Asks a running program to bring its window back; true when one answered.
  static bool hand_over(const std::filesystem::path& path);

  enum class Outcome { First, HandedOver };
  // First: this process now listens and calls `on_restore` (on its listener
  // thread) whenever another start knocks. HandedOver: a running program took
  // the start over. Throws std::runtime_error when neither can be done.
  Outcome acquire(const std::filesystem::path& path, std::function<void()> on_restore);

  ~SingleInstance();

 private:
  void serve();
  std::filesystem::path path_;
  std::function<void()> on_restore_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace tavorin::desktop
