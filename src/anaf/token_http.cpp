/*
 * Sends one form POST through a freshly built pinned client and turns both a failed build and a
 * failed send into std::runtime_error.
 */
#include "anaf/token_http.h"

#include <stdexcept>

namespace tavorin::anaf {

HttpResponse post_token_form(const std::string& url, const std::string& authorization, const std::string& body,
                             std::chrono::seconds limit) {
  std::string error;
  auto http = build_pinned_client(limit, &error);
  if (!http) throw std::runtime_error(error);
  HttpRequest rq;
  rq.method = "POST";
  rq.url = url;
  rq.headers = {{"Authorization", authorization}, {"Content-Type", "application/x-www-form-urlencoded"}};
  rq.body = body;
  auto out = http->send(rq);
  // ok() guards the dereference below, which moves the response out.
  if (!out.ok()) throw std::runtime_error(out.failure.text);
  return std::move(*out.response);
}

}  // namespace tavorin::anaf
