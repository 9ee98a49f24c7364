/*
 * Shows desktop notifications through libnotify, initialising the library at the first show and
 * releasing it in the destructor. The mutex lets one notifier be used from several threads.
 */
#include "platform/os_notifier.h"

#include <libnotify/notify.h>

#include <stdexcept>

namespace tavorin::platform {

LibnotifyNotifier::~LibnotifyNotifier() {
  std::lock_guard lk(mu_);
  if (inited_) notify_uninit();
}

void LibnotifyNotifier::show(const std::string& title, const std::string& body) {
  std::lock_guard lk(mu_);
  if (!inited_) {
    if (!notify_init("Tavorin")) throw std::runtime_error("notifications unavailable");
    inited_ = true;
  }
  NotifyNotification* n = notify_notification_new(title.c_str(), body.c_str(), nullptr);
  GError* err = nullptr;
  const bool ok = notify_notification_show(n, &err);
  g_object_unref(n);
  if (!ok) {
    // Copied into a string because the message is freed with err before the throw.
    std::string text = err ? err->message : "notification not shown";
    if (err) g_error_free(err);
    throw std::runtime_error(text);
  }
}

}  // namespace tavorin::platform
