#pragma once
// The authority's e-Transport REST service: the upload of a declaration, the
// status of an upload and the list of the company's declarations, all under
// the production or test API base, with the company's bearer token.
//   POST {base}/ETRANSPORT/ws/v1/upload/ETRANSP/{cui}/2   (application/xml)
//   GET  {base}/ETRANSPORT/ws/v1/stareMesaj/{index}
//   GET  {base}/ETRANSPORT/ws/v1/lista/{zile}/{cui}        (1 to 60 days)
// Every answer is JSON, read by the readers of replies.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anaf/client.h"
#include "etransport/replies.h"

namespace tavorin::etransport {

UploadOutcome upload_etransport(const anaf::AnafClient& c, const std::string& xml, std::string_view token,
                                std::string_view cui);
// An index outside its form is Failed without a request.
StatusOutcome upload_status(const anaf::AnafClient& c, std::string_view token, std::string_view index);
ListOutcome list_declarations(const anaf::AnafClient& c, std::string_view token, std::string_view cui, int days);

}  // namespace tavorin::etransport
