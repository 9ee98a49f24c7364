/*
 * Walks the active companies and renews each stored ANAF token bundle that is close to expiry, one
 * company at a time. A bundle is read first without the token lock and again under it, and the
 * second reading is what the refresh gets. A failed refresh is logged and the loop goes on, so one
 * company does not hold back the others. The registrar at the end hands the same function over
 * twice, as the single pass and as the body of the daily task.
 */
#include "background/token_refresh.h"

#include <mutex>

#include "anaf/token_keychain.h"
#include "anaf/tokens.h"
#include "support/log.h"
#include "background/supervisor.h"
#include "companies/companies.h"
#include "db/audit.h"
#include "error/app_error.h"
#include "system/notifications.h"

namespace tavorin::background {

namespace {
constexpr const char* kTarget = "rovendra_desktop_lib::background::recovery";
}  // namespace

std::int64_t refresh_expiring_certificates(App& app) {
  auto state = app.state();
  if (!state) return 0;
  db::Pool& pool = *state->pool;
  const std::shared_ptr<std::mutex> lock = state->token_refresh_lock;
  std::vector<db::Company> companies;
  try {
    companies = db::list_active_companies(pool);
  } catch (const AppError& e) {
    log::warn(kTarget, "refresh_expiring_certificates: DB error: " + e.debug());
    return 0;
  } catch (const std::exception& e) {
    log::warn(kTarget, "refresh_expiring_certificates: DB error: " + AppError::database(e.what()).debug());
    return 0;
  }
  std::int64_t refreshed = 0;
  for (const auto& co : companies) {
    // The first look goes without the lock, so valid tokens never wait.
    const auto first = anaf::load_token_bundle(co.id);
    if (!first || !anaf::token_needs_refresh(first->expires_at)) continue;
    log::info(kTarget, "Reîmprospătăm token OAuth2", {{"company_id", co.id}});
    // Held to the end of this iteration, so it also covers the refresh and the audit row, and is
    // let go before the next company.
    std::lock_guard held(*lock);
    // The wait for the lock may have been long: the bundle can be gone or renewed by now.
    const auto current = anaf::load_token_bundle(co.id);
    if (!current) continue;
    if (!anaf::token_needs_refresh(current->expires_at)) {
      log::debug(kTarget, "Token already refreshed by another task — skipping", {{"company_id", co.id}});
      continue;
    }
    try {
      anaf::refresh_company_tokens(pool, co.id, *current);
    } catch (const anaf::TokenStoreError& e) {
      // A failed save is only logged; the user is not asked to authorise again, as for the
      // failures caught below.
      log::warn(kTarget, "Nu s-a putut salva token reîmprospătat pentru " + co.id + ": " + e.what());
      continue;
    } catch (const std::exception& e) {
      log::warn(kTarget, "Refresh token eșuat pentru compania " + co.legal_name + " (" + co.id + "): " + e.what());
      notifications::show_os_notification(
          app, "general", "Re-autorizare necesară: " + co.legal_name,
          "Token-ul ANAF a expirat și nu a putut fi reîmprospătat automat. Mergeți la Setări → Certificate.");
      continue;
    }
    log::info(kTarget, "Token reîmprospătat pentru compania " + co.legal_name);
    db::insert_audit_log(pool, "token_refreshed", "company", co.id, std::nullopt, R"({"source":"background"})");
    ++refreshed;
  }
  return refreshed;
}

namespace {
const hooks::TaskRegistrar kTask({.name = "refresh_expiring_tokens",
                                  .order = kOrderTokenRefresh,
                                  .pass = refresh_expiring_certificates,
                                  .run = daily("refresh_expiring_tokens", 3, 0, refresh_expiring_certificates)});
}  // namespace

}  // namespace tavorin::background
