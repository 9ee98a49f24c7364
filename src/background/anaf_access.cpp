/*
 * Holds the one process-wide AnafAccess behind a mutex; callers get their own copy and invoke its
 * functions without the lock.
 */
#include "background/anaf_access.h"

namespace tavorin::background {

namespace {
// Function-local, so a set_anaf_access call during static initialisation finds it constructed.
std::mutex& access_mu() {
  static std::mutex m;
  return m;
}
AnafAccess& access_slot() {
  static AnafAccess a;
  return a;
}
}  // namespace

AnafAccess anaf_access() {
  std::lock_guard lk(access_mu());
  return access_slot();
}

void set_anaf_access(AnafAccess a) {
  std::lock_guard lk(access_mu());
  access_slot() = std::move(a);
}

bool company_has_tokens(const std::string& company_id) {
  const auto a = anaf_access();
  return a.has_tokens && a.has_tokens(company_id);
}

}  // namespace tavorin::background
