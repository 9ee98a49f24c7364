#pragma once
// The one POST the OAuth endpoints take (token and revoke): a form body with
// the client's Basic credentials, over the pinned ANAF client.
#include <chrono>
#include <string>

#include "anaf/http.h"

namespace tavorin::anaf {

// Any status comes back as a response. Throws std::runtime_error with the
// client's text when the client cannot be built or nothing came back.
HttpResponse post_token_form(const std::string& url, const std::string& authorization, const std::string& body,
                             std::chrono::seconds limit = std::chrono::seconds(30));

}  // namespace tavorin::anaf
