// System commands that reach outside the database: the check of the
// declaration form versions against the maker's published list, launch at
// login, the manual ANAF synchronisation and opening the archive folder.
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "archive/archive_root.h"
#include "commands/families.h"
#include "companies/companies.h"
#include "db/settings.h"
#include "state/app.h"
#include "support/http_client.h"
#include "support/clock.h"
#include "support/private_files.h"

namespace tavorin::cmd {

namespace {

namespace fs = std::filesystem;

// ---- form versions ---------------------------------------------------------

// The versions the declaration generators write, in the order they are reported.
constexpr std::pair<std::string_view, std::string_view> kBuiltinFormVersions[] = {
    {"D300", "v12"},
    {"D394", "v5"},
    {"D406", "v1"},
    {"D112", "v7"},
};

constexpr const char* kFormsBaseDefault = "https://releases.merovan.ro";
constexpr const char* kFormsPath = "/rovendra/anaf-forms.json";
constexpr std::size_t kFormsBodyLimit = 1024 * 1024;
constexpr long kFormsTimeoutDefaultMs = 5000;

// Fetches the published list from the release server configured for this
// installation (TAVORIN_FORMS_BASE_URL; a path after the host prefixes the
// request path) within TAVORIN_FORMS_TIMEOUT_MS; none when it cannot be had
// within the limits.
std::optional<std::string> fetch_published_forms() {
  net::HttpOptions opt;
  opt.time_limit = net::env_millis("TAVORIN_FORMS_TIMEOUT_MS", std::chrono::milliseconds(kFormsTimeoutDefaultMs));
  opt.max_body = kFormsBodyLimit;
  try {
    return net::get(net::env_text("TAVORIN_FORMS_BASE_URL", kFormsBaseDefault), kFormsPath, opt).body;
  } catch (const net::HttpError&) {
    return std::nullopt;
  }
}

// The published forms whose version differs from the built-in one, in the
// built-in order. The reply's status is not looked at: any body that is a JSON
// object of texts counts; anything else gives the empty list.
Json compare_form_versions(const std::string& body) {
  Json out = Json::array();
  const Json published = Json::parse(body, nullptr, false);
  if (published.is_discarded() || !published.is_object()) return out;
  for (auto& [k, v] : published.items())
    if (!v.is_string()) return out;
  for (auto& [form, bundled] : kBuiltinFormVersions) {
    auto it = published.find(std::string(form));
    if (it == published.end()) continue;
    const auto& latest = it->get_ref<const std::string&>();
    if (latest == bundled) continue;
    Json info = Json::object();
    info["form"] = std::string(form);
    info["bundled"] = std::string(bundled);
    info["latest"] = latest;
    out.push_back(std::move(info));
  }
  return out;
}

// Advisory: never fails, answers the empty list when the list is not available.
Json check_form_versions(Ctx&) {
  try {
    auto body = fetch_published_forms();
    if (!body) return Json::array();
    return compare_form_versions(*body);
  } catch (...) {
    return Json::array();
  }
}

// ---- launch at login -------------------------------------------------------

[[noreturn]] void facility_failed(const std::exception& e) { throw AppError::other(e.what()); }

Json get_autostart(Ctx& cx) {
  try {
    return cx.app.autostart()->is_enabled();
  } catch (const AppError&) {
    throw;
  } catch (const std::exception& e) {
    facility_failed(e);
  }
}

Json set_autostart(Ctx& cx, AppState& state, bool enabled) {
  auto facility = cx.app.autostart();
  try {
    if (enabled) facility->enable();
    else facility->disable();
  } catch (const AppError&) {
    throw;
  } catch (const std::exception& e) {
    facility_failed(e);
  }
  // The facility is the authority; the row only records the last choice.
  db::put_setting_value(*state.pool, "autostart", enabled ? "1" : "0");
  return nullptr;
}

// ---- manual synchronisation ------------------------------------------------

// Runs the registered sync contributors (the status poll and the SPV
// synchronisation) now, for every active company they apply to, one company
// after the other. A company's failed step is passed over; but a run in which
// every step that ran failed is not reported as a synchronisation, and the
// time of the last synchronisation moves only when a step that marks one (the
// SPV synchronisation) went through. The counts are the contributors' answers.
Json manual_sync(Ctx& cx, AppState& state) {
  const auto companies = db::list_active_company_ids(*state.pool);
  const auto run = hooks::run_sync(cx.app, *state.pool, *state.token_refresh_lock, companies);

  if (run.attempted > 0 && run.succeeded == 0)
    throw AppError::other("Sincronizarea ANAF a eșuat pentru toate companiile.");

  const std::int64_t now = now_unix();
  if (run.marked) {
    try {
      db::put_setting_value(*state.pool, "last_sync_at", std::to_string(now));
    } catch (...) {
    }
  }

  Json result = Json::object();
  result["statusPolls"] = run.status_polls;
  result["newReceived"] = run.new_received;
  result["updatedAt"] = now;
  try {
    cx.app.emit("sync_completed", result);
  } catch (...) {
  }
  return result;
}

// ---- archive folder --------------------------------------------------------

Json open_archive_folder(Ctx& cx, AppState& state) {
  const fs::path folder = archive::archive_root(cx.app, *state.pool);
  const bool moved = folder != archive::default_archive_dir(cx.app);
  std::error_code ec;
  if (moved) {
    fs::create_directories(folder, ec);
    if (ec) throw AppError::io("Nu se poate crea dosarul " + folder.string() + ": " + ec.message());
  } else {
    // The program's own archive is private like the rest of its data.
    try {
      support::make_private_dir(folder);
    } catch (const std::exception& e) {
      throw AppError::io("Nu se poate crea dosarul " + folder.string() + ": " + e.what());
    }
  }
  if (!fs::is_directory(folder, ec)) throw AppError::io(folder.string() + " is not a folder");

  try {
    cx.app.opener()->open(folder.string());
  } catch (const AppError&) {
    throw;
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
  return nullptr;
}

}  // namespace

static void register_system_extra_commands(CommandTable& t) {
  t.add("check_form_versions", Mode::Async, check_form_versions);
  t.add("get_autostart", Mode::Async, get_autostart);
  t.add("set_autostart", Mode::Async, set_autostart, {"state", "enabled"});
  t.add("manual_sync", Mode::Async, manual_sync, {"state"});
  t.add("open_archive_folder", Mode::Async, open_archive_folder, {"state"});
}

const FamilyRegistrar kFamily("system_extra", register_system_extra_commands);

}  // namespace tavorin::cmd
