#pragma once
#include "state/app.h"

namespace httplib {
class Server;
}

namespace tavorin::anaf {

// With --test-hooks only, for walks that must not go through the browser sign-in:
//   POST /test/anaf/tokens {companyId, accessToken?, refreshToken?, expiresAt? | expiresIn?}
//        stores that bundle and the company's authorisation record as a sign-in
//        does; {companyId, delete: true} removes the bundle.
//   POST /test/opener {record: true}   the program's opener records from now on
//   GET  /test/opener                  what it was asked to open, in order
void add_anaf_test_routes(httplib::Server& svr, App& app);

}  // namespace tavorin::anaf
