#pragma once
// The settings of this machine, not of the books: where a program, a folder
// or a service lies (the validator's folder and its Java, the BNR feed's
// address, the archive folder, the OAuth endpoints). They live in one private
// file of the user's configuration folder, never in the database, so a backup
// carries none of them and a restored database cannot name a program for
// this machine to run.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::db {

// Whether a settings key names something of this machine: the keys listed in
// the .cpp, and every key that ends in "_path", "_url", "_uri", "_root",
// "_dir" or "_folder".
bool is_machine_setting_key(std::string_view key);

// Of those, the keys that name a place of one data folder rather than of this
// machine (the archive folder it was moved to): kept in the data folder's own
// file (kFolderSettingsFile), so that each installation of the machine keeps
// its own.
bool is_data_folder_setting_key(std::string_view key);
inline constexpr const char* kFolderSettingsFile = "folder-settings.json";

// The file "machine-settings.json" of a configuration folder: one JSON
// object of text values, 0600 in a 0700 folder, rewritten whole (written
// beside, synced, renamed) at each change and read again at each read, so a
// value written is seen by the next read and a hand edit counts at once.
class MachineSettings {
 public:
  explicit MachineSettings(std::filesystem::path config_dir);
  // The same kind of file under another name (a data folder's own settings).
  MachineSettings(std::filesystem::path dir, std::string_view file_name);

  const std::filesystem::path& file() const { return file_; }

  // None when the key is absent, or when the file is missing or cannot be
  // read as such an object (logged once per failure).
  std::optional<std::string> read(std::string_view key) const;
  // Every entry, by the bytes of the key; empty when the file cannot be read.
  std::map<std::string, std::string> all() const;
  // Sets (or, with `value` none, removes) a key. Throws AppError Io when the
  // folder or file cannot be written, and AppError Other when the file
  // exists but cannot be read: it is left as it is rather than replaced.
  void write(std::string_view key, const std::optional<std::string>& value);
  // Sets every key of `values` that the file does not hold yet, in one
  // rewrite; answers how many were set. Throws as write.
  std::size_t add_missing(const std::map<std::string, std::string>& values);

 private:
  // The entries, or none when an existing file cannot be read. Under mu_.
  std::optional<std::map<std::string, std::string>> load() const;
  void save(const std::map<std::string, std::string>& entries);  // under mu_
  std::filesystem::path dir_;
  std::filesystem::path file_;
  mutable std::mutex mu_;
};

}  // namespace tavorin::db
