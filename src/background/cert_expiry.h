#pragma once
// The daily warning about ANAF authorisations that are about to expire.
#include <cstdint>
#include <optional>
#include <string>

#include "state/app.h"

namespace tavorin::background {

// The warning for an authorisation with `left` seconds until it expires:
// none outside the windows (0–2, 6–8, 13–15 and 29–31 whole days left, a
// day past the expiry counting as 0); otherwise its kind, `cert_expired`
// below 8 days and `cert_expiring` from 8, and the days left.
struct ExpiryWarning {
  std::string kind;
  std::int64_t days = 0;
};
std::optional<ExpiryWarning> expiry_warning(std::int64_t left);

// One pass: the active authorisations expiring within 30 days, earliest
// first, each inside a window told by one OS notification naming the
// company (its id when it cannot be read). Writes nothing. Answers the
// warnings shown.
std::int64_t check_certificate_expiry(App& app);

}  // namespace tavorin::background
