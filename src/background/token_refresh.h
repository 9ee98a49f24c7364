#pragma once
// The nightly refresh of the ANAF tokens that have expired or are about to.
#include <cstdint>

#include "state/app.h"

namespace tavorin::background {

// One pass over the active companies with stored tokens: a bundle whose
// access token expires within 60 s is refreshed under the token lock (after
// a second look under the lock, so a refresh another user just made is not
// repeated), stored, and recorded by one `token_refreshed` audit row. A
// refused refresh asks the user, by an OS notification, to authorise the
// company again; the stored bundle stays. Answers the bundles refreshed.
std::int64_t refresh_expiring_certificates(App& app);

}  // namespace tavorin::background
