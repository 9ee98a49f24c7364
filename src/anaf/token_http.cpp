#include "anaf/token_http.h"

#include <stdexcept>

namespace tavorin::anaf {

TokenHttpReply post_token_form(const std::string&, const std::string&, const std::string&, std::chrono::milliseconds) {
  throw std::runtime_error("clientul HTTP ANAF nu este disponibil");
}

}  // namespace tavorin::anaf
