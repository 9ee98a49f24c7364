#pragma once
// The one POST the OAuth endpoints need (token and revoke), over the ANAF
// HTTP client.
#include <chrono>
#include <string>

namespace tavorin::anaf {

struct TokenHttpReply {
  int status = 0;
  std::string body;      // decoded by the charset of its Content-Type
  std::string leaf_der;  // the server's leaf certificate, when the client saw one
};

// POST of an application/x-www-form-urlencoded body with the Authorization
// header. Throws std::runtime_error with the client's text when nothing came back.
TokenHttpReply post_token_form(const std::string& url, const std::string& authorization, const std::string& body,
                               std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace tavorin::anaf
