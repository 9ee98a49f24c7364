/*
 * Sorts setting keys by name and keeps text settings in one JSON file that is read afresh at each
 * call. Every public read or write takes the mutex and goes through load, which answers an empty
 * map for a missing or blank file and nullopt for one it cannot use. Readers turn that nullopt
 * into no value, while writers throw on it before they reach save, so a file that does not parse
 * keeps its content.
 */
#include "db/machine_settings.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "error/app_error.h"
#include "support/log.h"
#include "support/private_files.h"

namespace tavorin::db {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::settings";
constexpr const char* kFileName = "machine-settings.json";

// Keys of this machine whose names do not say so by their ending.
constexpr std::string_view kListed[] = {"archive_path_override", "anaf_oauth_callback_port"};
constexpr std::string_view kEndings[] = {"_path", "_url", "_uri", "_root", "_dir", "_folder"};

}  // namespace

bool is_machine_setting_key(std::string_view key) {
  for (auto k : kListed)
    if (key == k) return true;
  // An ending needs something before it: "export_dir" (10 characters against 4) counts, a key that
  // is just "_dir" does not.
  for (auto e : kEndings)
    if (key.size() > e.size() && key.ends_with(e)) return true;
  return false;
}

MachineSettings::MachineSettings(fs::path config_dir) : dir_(std::move(config_dir)), file_(dir_ / kFileName) {}

MachineSettings::MachineSettings(fs::path dir, std::string_view file_name)
    : dir_(std::move(dir)), file_(dir_ / std::string(file_name)) {}

bool is_data_folder_setting_key(std::string_view key) { return key == "archive_path_override"; }

std::optional<std::map<std::string, std::string>> MachineSettings::load() const {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // The link itself is looked at, not its target, so a dangling link counts as present and fails
  // at the open below instead of passing for an empty file.
  if (!fs::exists(fs::symlink_status(file_, ec))) return out;
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    log::warn(kTarget, "machine settings file cannot be read", {{"path", file_.string()}});
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return out;
  // A file made wider by hand is private again.
  try {
    support::narrow_private_file(file_);
  } catch (const std::exception&) {
  }
  // With exceptions switched off, bad syntax gives a discarded value, which is not an object
  // either, so one test covers both cases.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    log::warn(kTarget, "machine settings file is not a JSON object", {{"path", file_.string()}});
    return std::nullopt;
  }
  // Values that are not strings are passed over without failing the load.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.value().is_string()) out.emplace(it.key(), it.value().get<std::string>());
  return out;
}

void MachineSettings::save(const std::map<std::string, std::string>& entries) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [k, v] : entries) j[k] = v;
  try {
    support::make_private_dir(dir_);
    support::write_private_file(file_, j.dump(2) + "\n");
  } catch (const std::exception& e) {
    throw AppError::io("Setările acestui calculator nu pot fi scrise în " + file_.string() + ": " + e.what());
  }
}

std::optional<std::string> MachineSettings::read(std::string_view key) const {
  std::lock_guard lk(mu_);
  const auto entries = load();
  if (!entries) return std::nullopt;
  const auto it = entries->find(std::string(key));
  if (it == entries->end()) return std::nullopt;
  return it->second;
}

std::map<std::string, std::string> MachineSettings::all() const {
  std::lock_guard lk(mu_);
  auto entries = load();
  return entries ? std::move(*entries) : std::map<std::string, std::string>{};
}

namespace {

[[noreturn]] void unreadable(const fs::path& file) {
  throw AppError::other("Fișierul de setări al acestui calculator (" + file.string() +
                        ") nu poate fi citit; corectați-l sau ștergeți-l, apoi încercați din nou.");
}

}  // namespace

// Load, change and save happen under one hold of the mutex, so two writes through this object
// cannot lose each other's key. Removing an absent key returns before save and leaves the file
// untouched.
void MachineSettings::write(std::string_view key, const std::optional<std::string>& value) {
  std::lock_guard lk(mu_);
  auto entries = load();
  if (!entries) unreadable(file_);
  if (value)
    (*entries)[std::string(key)] = *value;
  else if (entries->erase(std::string(key)) == 0)
    return;
  save(*entries);
}

std::size_t MachineSettings::add_missing(const std::map<std::string, std::string>& values) {
  std::lock_guard lk(mu_);
  auto entries = load();
  if (!entries) unreadable(file_);
  std::size_t added = 0;
  // emplace never replaces: with {a:1} in the file and {a:2, b:3} given, a stays 1, b is added and
  // the answer is 1.
  for (const auto& [k, v] : values) added += entries->emplace(k, v).second ? 1 : 0;
  if (added > 0) save(*entries);
  return added;
}

}  // namespace tavorin::db
