#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/autostart.h"  // FacilityError

namespace tavorin::platform {

// The OS credential store: one secret text per (service, account). Secrets
// never go to a file or the database; this is the only place they are kept.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // None when there is no such entry; throws FacilityError for any other failure.
  virtual std::optional<std::string> read(const std::string& service, const std::string& account) = 0;
  // Creates or replaces. Throws FacilityError.
  virtual void write(const std::string& service, const std::string& account, const std::string& secret) = 0;
  // False when there was no such entry. Throws FacilityError.
  virtual bool remove(const std::string& service, const std::string& account) = 0;
  // "secret-service" or "memory".
  virtual std::string backend() const = 0;
};

// Kept in memory for the run only.
class MemoryCredentialStore : public CredentialStore {
 public:
  std::optional<std::string> read(const std::string& service, const std::string& account) override;
  void write(const std::string& service, const std::string& account, const std::string& secret) override;
  bool remove(const std::string& service, const std::string& account) override;
  std::string backend() const override { return "memory"; }

 protected:
  std::mutex mu_;
  std::map<std::pair<std::string, std::string>, std::string> entries_;
};

// Where no Secret Service runs (a server in browser mode, a minimal
// desktop): the entries in one file of the data folder, mode 0600 like the
// bridge token, rewritten whole (to "<file>.part", then renamed) at each
// change. Never the database, never the log.
class FileCredentialStore final : public CredentialStore {
 public:
  explicit FileCredentialStore(std::filesystem::path file);
  std::optional<std::string> read(const std::string& service, const std::string& account) override;
  void write(const std::string& service, const std::string& account, const std::string& secret) override;
  bool remove(const std::string& service, const std::string& account) override;
  std::string backend() const override { return "file"; }
  const std::filesystem::path& file() const { return file_; }

 private:
  void load();  // under mu_
  void save();  // under mu_; throws FacilityError
  std::mutex mu_;
  std::filesystem::path file_;
  bool loaded_ = false;
  std::map<std::pair<std::string, std::string>, std::string> entries_;
};

// The tests' stand-in: a memory store that records each call ("read svc/acc")
// and, after `fail_with`, throws that text from every call.
class RecordingCredentialStore final : public MemoryCredentialStore {
 public:
  std::optional<std::string> read(const std::string& service, const std::string& account) override;
  void write(const std::string& service, const std::string& account, const std::string& secret) override;
  bool remove(const std::string& service, const std::string& account) override;
  void fail_with(std::optional<std::string> text);
  std::vector<std::string> calls();
  std::size_t size();

 private:
  void step(const std::string& what);
  std::optional<std::string> fail_;
  std::vector<std::string> calls_;
};

// The Secret Service (GNOME Keyring, KeePassXC, KWallet's bridge) through
// libsecret. Entries carry the attributes "service" and "account" under the
// schema "com.merovan.rovendra.Credential". Every call waits at most `limit`
// for the service (a locked collection may wait for a prompt nobody answers).
class SecretServiceStore final : public CredentialStore {
 public:
  explicit SecretServiceStore(std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
  // Whether a Secret Service answers on the session bus now.
  static bool reachable(std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
  std::optional<std::string> read(const std::string& service, const std::string& account) override;
  void write(const std::string& service, const std::string& account, const std::string& secret) override;
  bool remove(const std::string& service, const std::string& account) override;
  std::string backend() const override { return "secret-service"; }

 private:
  std::chrono::milliseconds limit_;
};

// The Secret Service when one answers at the first use, otherwise the
// fallback file of the data folder in use (set_credential_fallback_file; a
// new data folder, a new file), otherwise memory, with one warning in the log
// saying which.
class AutoCredentialStore final : public CredentialStore {
 public:
  std::optional<std::string> read(const std::string& service, const std::string& account) override;
  void write(const std::string& service, const std::string& account, const std::string& secret) override;
  bool remove(const std::string& service, const std::string& account) override;
  std::string backend() const override;

 private:
  CredentialStore& inner();
  mutable std::mutex mu_;
  std::unique_ptr<CredentialStore> inner_;
};

// The process's store (an AutoCredentialStore unless replaced, e.g. by tests).
std::shared_ptr<CredentialStore> credential_store();
void set_credential_store(std::shared_ptr<CredentialStore> s);
// The file an AutoCredentialStore keeps its entries in when no Secret Service
// answers; set at start once the data folder is known.
void set_credential_fallback_file(std::filesystem::path file);

}  // namespace tavorin::platform
