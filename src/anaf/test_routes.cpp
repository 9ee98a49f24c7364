/*
 * Registers HTTP routes that let a test put a company's ANAF tokens in place without a real
 * sign-in and read back what the app asked to have opened. The token route stores or deletes a
 * bundle by company id. The opener routes work as a pair through the opener held by the app: the
 * POST installs a recorder, and the GET lists what it has collected. Exceptions in the POST
 * handlers become a 400 carrying their text.
 */
#include "anaf/test_routes.h"

#include <httplib.h>

#include "anaf/certificates_store.h"
#include "anaf/token_keychain.h"
#include "bridge/test_routes.h"
#include "support/clock.h"
#include "support/json_args.h"

namespace tavorin::anaf {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

void send(httplib::Response& res, int status, const Json& j) {
  res.status = status;
  res.set_content(compact(j), kJson);
}

}  // namespace

// The handlers keep a reference to the app, so it must outlive the server.
void add_anaf_test_routes(httplib::Server& svr, App& app) {
  svr.Post("/test/anaf/tokens", [&app](const httplib::Request& req, httplib::Response& res) {
    try {
      const auto j = args::parse_strict(req.body.empty() ? "{}" : req.body);
      const auto company_id = args::field<std::string>(j, "companyId");
      if (args::field<std::optional<bool>>(j, "delete").value_or(false)) {
        delete_token_bundle(company_id);
        send(res, 200, Json{{"companyId", company_id}, {"deleted", true}});
        return;
      }
      TokenBundle b;
      b.access_token = args::field<std::optional<std::string>>(j, "accessToken").value_or("test-access-" + company_id);
      b.refresh_token =
          args::field<std::optional<std::string>>(j, "refreshToken").value_or("test-refresh-" + company_id);
      // An absolute expiresAt wins over expiresIn, which counts seconds from now: expiresIn -60
      // stores a bundle that expired a minute ago, and giving neither leaves an hour.
      if (auto at = args::field<std::optional<std::int64_t>>(j, "expiresAt"))
        b.expires_at = *at;
      else
        b.expires_at = now_unix() + args::field<std::optional<std::int64_t>>(j, "expiresIn").value_or(3600);
      store_token_bundle(b, company_id);
      // Without a state there is no database pool, so only the bundle is stored.
      if (auto state = app.state()) record_sign_in(*state->pool, company_id, b.expires_at);
      send(res, 200, Json{{"companyId", company_id}, {"expiresAt", b.expires_at}});
    } catch (const std::exception& e) {
      send(res, 400, Json(e.what()));
    }
  });
  svr.Post("/test/opener", [&app](const httplib::Request& req, httplib::Response& res) {
    try {
      const auto j = args::parse_strict(req.body.empty() ? "{}" : req.body);
      // Each recording request installs a new recorder, so entries collected before it are no
      // longer listed.
      if (args::field<std::optional<bool>>(j, "record").value_or(true))
        app.set_opener(std::make_shared<platform::RecordingOpener>());
      send(res, 200, Json{{"recording", true}});
    } catch (const std::exception& e) {
      send(res, 400, Json(e.what()));
    }
  });
  svr.Get("/test/opener", [&app](const httplib::Request&, httplib::Response& res) {
    // The cast yields null for any other kind of opener, which is answered with 409 rather than an
    // empty list.
    auto rec = std::dynamic_pointer_cast<platform::RecordingOpener>(app.opener());
    if (!rec) {
      send(res, 409, Json("the opener is not recording; POST /test/opener first"));
      return;
    }
    Json out = Json::array();
    for (const auto& o : rec->opened()) out.push_back(o);
    send(res, 200, out);
  });
}

namespace {

const bridge::TestRouteRegistrar kRoutes("anaf", add_anaf_test_routes);

}  // namespace

}  // namespace tavorin::anaf
