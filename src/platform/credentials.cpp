/*
 * Stores secrets under a service and account pair, either in the desktop's Secret Service or in
 * process memory. The automatic store probes for the service on first use, keeps whichever backend
 * it chose and forwards calls to it. Each Secret Service call runs under a time limit enforced by
 * a helper thread, and its errors become FacilityError. A process-wide pointer hands out the
 * current store and can be replaced.
 */
#include "platform/credentials.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <thread>

#include "support/log.h"

namespace tavorin::platform {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::credentials";

// The schema name and both attributes take part in finding an item, so changing any of them would
// hide secrets already stored. The entry with a null name ends the attribute list.
const SecretSchema* schema() {
  static const SecretSchema s = {"com.merovan.rovendra.Credential",
                                 SECRET_SCHEMA_NONE,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// Runs `fn` with a cancellable that is cancelled once `limit` has passed.
template <class F>
auto with_limit(std::chrono::milliseconds limit, F&& fn) {
  GCancellable* c = g_cancellable_new();
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::thread watch([&] {
    std::unique_lock lk(mu);
    // The predicate covers a call that finishes before the wait begins, and spurious wake-ups.
    if (!cv.wait_for(lk, limit, [&] { return done; })) g_cancellable_cancel(c);
  });
  // Cleans up in a destructor so that it also happens when fn throws; destroying a thread that is
  // still joinable would end the process. The join comes before the unref, because the watcher may
  // still be using the cancellable.
  struct Finish {
    std::mutex& mu;
    std::condition_variable& cv;
    bool& done;
    std::thread& watch;
    GCancellable* c;
    ~Finish() {
      {
        std::lock_guard lk(mu);
        done = true;
      }
      cv.notify_all();
      watch.join();
      g_object_unref(c);
    }
  } finish{mu, cv, done, watch, c};
  return fn(c);
}

// Takes ownership of err and frees it once its message has been copied. A cancellation is reworded
// as a missing answer in time, since the limit is what cancels these calls. err may be null.
[[noreturn]] void fail(GError* err, const char* what) {
  std::string text = std::string(what) + ": " + (err ? err->message : "eroare necunoscută");
  if (err && g_error_matches(err, G_IO_ERROR, G_IO_ERROR_CANCELLED))
    text = std::string(what) + ": serviciul de parole nu a răspuns la timp";
  if (err) g_error_free(err);
  throw FacilityError(text);
}

// A session bus that can be reached without starting one.
bool session_bus_present() {
  // A non-empty address is believed without a connection attempt. Otherwise a socket named "bus"
  // in the runtime folder is the sign of a running bus.
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) {
    struct stat st {};
    return ::stat((std::string(r) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
  }
  return false;
}

}  // namespace

// --- memory --------------------------------------------------------------------

std::optional<std::string> MemoryCredentialStore::read(const std::string& s, const std::string& a) {
  std::lock_guard lk(mu_);
  auto it = entries_.find({s, a});
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void MemoryCredentialStore::write(const std::string& s, const std::string& a, const std::string& secret) {
  std::lock_guard lk(mu_);
  // An existing secret for the same pair is overwritten.
  entries_[{s, a}] = secret;
}

bool MemoryCredentialStore::remove(const std::string& s, const std::string& a) {
  std::lock_guard lk(mu_);
  return entries_.erase({s, a}) > 0;
}

// --- recording -------------------------------------------------------------------

void RecordingCredentialStore::step(const std::string& what) {
  std::lock_guard lk(mu_);
  calls_.push_back(what);
  if (fail_) throw FacilityError(*fail_);
}

std::optional<std::string> RecordingCredentialStore::read(const std::string& s, const std::string& a) {
  step("read " + s + "/" + a);
  return MemoryCredentialStore::read(s, a);
}

void RecordingCredentialStore::write(const std::string& s, const std::string& a, const std::string& secret) {
  step("write " + s + "/" + a);
  MemoryCredentialStore::write(s, a, secret);
}

bool RecordingCredentialStore::remove(const std::string& s, const std::string& a) {
  step("remove " + s + "/" + a);
  return MemoryCredentialStore::remove(s, a);
}

void RecordingCredentialStore::fail_with(std::optional<std::string> text) {
  std::lock_guard lk(mu_);
  fail_ = std::move(text);
}

std::vector<std::string> RecordingCredentialStore::calls() {
  std::lock_guard lk(mu_);
  return calls_;
}

std::size_t RecordingCredentialStore::size() {
  std::lock_guard lk(mu_);
  return entries_.size();
}

// --- Secret Service --------------------------------------------------------------

SecretServiceStore::SecretServiceStore(std::chrono::milliseconds limit) : limit_(limit) {}

bool SecretServiceStore::reachable(std::chrono::milliseconds limit) {
  // Checked first so that a machine without a session bus gets its answer without starting a
  // thread or waiting for the limit.
  if (!session_bus_present()) return false;
  return with_limit(limit, [](GCancellable* c) {
    GError* err = nullptr;
    // Opening a session makes the service answer (and starts it when the bus
    // can activate it); a bare proxy would succeed with nobody behind it.
    SecretService* svc = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, c, &err);
    if (!svc) {
      // A failed probe is an ordinary answer here, so the error is freed and not thrown.
      if (err) g_error_free(err);
      return false;
    }
    g_object_unref(svc);
    return true;
  });
}

std::optional<std::string> SecretServiceStore::read(const std::string& s, const std::string& a) {
  return with_limit(limit_, [&](GCancellable* c) -> std::optional<std::string> {
    GError* err = nullptr;
    gchar* v = secret_password_lookup_sync(schema(), c, &err, "service", s.c_str(), "account", a.c_str(), nullptr);
    if (err) fail(err, "citirea din serviciul de parole");
    // Null without an error means that no item matches, which is different from a service that
    // failed.
    if (!v) return std::nullopt;
    std::string out(v);
    // The library's own release function wipes the secret before freeing it; the copy in out
    // belongs to the caller.
    secret_password_free(v);
    return out;
  });
}

void SecretServiceStore::write(const std::string& s, const std::string& a, const std::string& secret) {
  with_limit(limit_, [&](GCancellable* c) {
    GError* err = nullptr;
    const std::string label = "Tavorin: " + s + " / " + a;
    gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), c,
                                             &err, "service", s.c_str(), "account", a.c_str(), nullptr);
    // A refusal can come without error details, and fail then uses its generic text.
    if (!ok || err) fail(err, "scrierea în serviciul de parole");
    return 0;
  });
}

bool SecretServiceStore::remove(const std::string& s, const std::string& a) {
  return with_limit(limit_, [&](GCancellable* c) {
    GError* err = nullptr;
    gboolean removed =
        secret_password_clear_sync(schema(), c, &err, "service", s.c_str(), "account", a.c_str(), nullptr);
    if (err) fail(err, "ștergerea din serviciul de parole");
    // False means that nothing matched the pair; it is no failure.
    return removed != FALSE;
  });
}

// --- automatic choice --------------------------------------------------------------

CredentialStore& AutoCredentialStore::inner() {
  std::lock_guard lk(mu_);
  if (!inner_) {
    if (SecretServiceStore::reachable()) {
      inner_ = std::make_unique<SecretServiceStore>();
      log::info(kTarget, "Credential store: Secret Service");
    } else {
      inner_ = std::make_unique<MemoryCredentialStore>();
      log::warn(kTarget, "No Secret Service is reachable: credentials are kept in memory for this run only");
    }
  }
  return *inner_;
}

std::optional<std::string> AutoCredentialStore::read(const std::string& s, const std::string& a) {
  return inner().read(s, a);
}
void AutoCredentialStore::write(const std::string& s, const std::string& a, const std::string& secret) {
  inner().write(s, a, secret);
}
bool AutoCredentialStore::remove(const std::string& s, const std::string& a) { return inner().remove(s, a); }
// Only reports the choice and does not trigger the probe, so before the first access it answers
// "undecided".
std::string AutoCredentialStore::backend() const {
  std::lock_guard lk(mu_);
  return inner_ ? inner_->backend() : "undecided";
}

namespace {
std::mutex g_store_mu;
std::shared_ptr<CredentialStore> g_store;
}  // namespace

// Creates the automatic store on first use, which does not yet contact the service. Callers share
// ownership, so a store they hold stays valid after it has been replaced.
std::shared_ptr<CredentialStore> credential_store() {
  std::lock_guard lk(g_store_mu);
  if (!g_store) g_store = std::make_shared<AutoCredentialStore>();
  return g_store;
}

// Affects later calls of credential_store only. Setting null makes the next one create a fresh
// automatic store, which probes again.
void set_credential_store(std::shared_ptr<CredentialStore> s) {
  std::lock_guard lk(g_store_mu);
  g_store = std::move(s);
}

}  // namespace tavorin::platform
