// Read and write access to the installation-wide settings for the page. Token
// keys are never answered nor written here, the archive folder override only
// through the archive relocation and the validator's kit only through its
// own command, each of which checks what it is given first. This machine's
// keys (db/machine_settings.h) go to its settings file, the others to the
// books.
#include <map>

#include "commands/families.h"
#include "db/settings.h"

namespace tavorin::cmd {

namespace {

Json get_all_settings(Ctx&, AppState& state) {
  std::map<std::string, std::string> kept;
  for (auto& [k, v] : db::list_settings(*state.pool))
    if (!db::is_protected_setting_key(k)) kept.emplace(k, v);
  Json out = Json::object();
  for (auto& [k, v] : kept) out[k] = v;
  return out;
}

Json get_setting(Ctx&, AppState& state, std::string key) {
  if (db::is_protected_setting_key(key)) return nullptr;
  auto v = db::read_setting(*state.pool, key);
  return v ? Json(*v) : Json(nullptr);
}

Json set_setting(Ctx&, AppState& state, std::string key, std::string value) {
  for (const char* prefix : {"smartbill_token_", "anaf_token_"})
    if (key.starts_with(prefix))
      throw AppError::validation(std::string("Cheile cu prefixul '") + prefix + "' sunt protejate.");
  if (key == "archive_path_override" || key == "duk_root" || key == "duk_java_path")
    throw AppError::validation("Cheia '" + key + "' nu poate fi scrisă direct; folosiți acțiunea dedicată (validată).");
  db::put_setting(*state.pool, key, value);
  return nullptr;
}

}  // namespace

static void register_settings_commands(CommandTable& t) {
  t.add("get_all_settings", Mode::Async, get_all_settings, {"state"});
  t.add("get_setting", Mode::Async, get_setting, {"state", "key"});
  t.add("set_setting", Mode::Async, set_setting, {"state", "key", "value"});
}

const FamilyRegistrar kFamily("settings", register_settings_commands);

}  // namespace tavorin::cmd
