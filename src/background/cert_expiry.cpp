/*
 * Filters the authorisations close to expiry through fixed windows of remaining time and shows one
 * OS notification for each hit. expiry_warning depends only on the seconds left; the pass reads
 * the clock once and uses that moment for the whole list. Nothing records that a warning was
 * shown, so another pass inside the same window shows it again.
 */
#include "background/cert_expiry.h"

#include "anaf/certificates.h"
#include "support/log.h"
#include "background/supervisor.h"
#include "companies/companies.h"
#include "error/app_error.h"
#include "support/clock.h"
#include "system/notifications.h"

namespace tavorin::background {

namespace {
constexpr const char* kTarget = "rovendra_desktop_lib::background::recovery";
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kHorizonDays = 30;

struct Window {
  std::int64_t from, to;  // seconds left: from included, to excluded
};
// Between windows there is no warning: 4 days left is 345,600 seconds, past the first window's end
// of 259,200 and short of the next start at 518,400. The lowest bound is -86399 because -86400
// would divide to day -1.
constexpr Window kWindows[] = {
    {-86399, 3 * kDay}, {6 * kDay, 9 * kDay}, {13 * kDay, 16 * kDay}, {29 * kDay, 32 * kDay}};
}  // namespace

std::optional<ExpiryWarning> expiry_warning(std::int64_t left) {
  for (const auto& w : kWindows)
    if (left >= w.from && left < w.to) {
      const std::int64_t days = left / kDay;  // toward zero: an expiry an hour ago is day 0
      return ExpiryWarning{days < 8 ? "cert_expired" : "cert_expiring", days};
    }
  return std::nullopt;
}

std::int64_t check_certificate_expiry(App& app) {
  auto state = app.state();
  if (!state) return 0;
  db::Pool& pool = *state->pool;
  const std::int64_t now = now_unix();
  std::vector<anaf::Certificate> certs;
  try {
    certs = anaf::list_expiring_certificates(pool, kHorizonDays);
  } catch (const AppError& e) {
    log::warn(kTarget, "check_certificate_expiry: DB error: " + e.debug());
    return 0;
  } catch (const std::exception& e) {
    log::warn(kTarget, "check_certificate_expiry: DB error: " + AppError::database(e.what()).debug());
    return 0;
  }
  std::int64_t shown = 0;
  // A certificate outside the windows is skipped and not counted.
  for (const auto& c : certs) {
    const auto w = expiry_warning(c.expires_at - now);
    if (!w) continue;
    std::string name = c.company_id;
    try {
      name = db::load_company(pool, c.company_id).legal_name;
    } catch (...) {
    }
    notifications::show_os_notification(
        app, w->kind, "⏰ Certificat SPV expiră",
        "Certificatul pentru " + name + " expiră în " + std::to_string(w->days) + " zile. Reautorizați din Setări.");
    ++shown;
  }
  return shown;
}

namespace {
const hooks::TaskRegistrar kTask({.name = "check_certificate_expiry",
                                  .order = kOrderCertExpiry,
                                  .pass = check_certificate_expiry,
                                  .run = daily("check_certificate_expiry", 9, 0, check_certificate_expiry)});
}  // namespace

}  // namespace tavorin::background
