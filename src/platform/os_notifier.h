#pragma once
#include <mutex>

#include "platform/shell.h"

namespace tavorin::platform {

// OS notifications through libnotify (the desktop's notification daemon on
// the session bus). A missing daemon makes show() throw; callers ignore that.
class LibnotifyNotifier final : public OsNotifier {
 public:
  ~LibnotifyNotifier() override;
  void show(const std::string& title, const std::string& body) override;

 private:
  std::mutex mu_;
  bool inited_ = false;
};

}  // namespace tavorin::platform
