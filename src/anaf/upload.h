#pragma once
// The upload of one invoice's XML to e-Factura. The body is the XML bytes
// exactly as archived; the reply names the upload index or the reasons of a
// refusal. After HTTP 5xx nothing is sent again: the authority may have filed
// the first copy.
#include <string>
#include <string_view>
#include <vector>

#include "anaf/client.h"

namespace tavorin::anaf {

struct UploadError {
  // Whether the authority can have filed the invoice:
  //   NotSent / RateLimited / Unauthorized / OtherStatus / Refused: nothing filed;
  //   Sent / ServerError / Unreadable / TooLarge: unknown, the upload may stand.
  enum class Kind { NotSent, RateLimited, Unauthorized, OtherStatus, Refused, Sent, ServerError, Unreadable, TooLarge };
  Kind kind = Kind::NotSent;
  std::string text;                   // Romanian, for the user; "ANAF_UNAUTHORIZED" after 401
  std::vector<std::string> messages;  // the raw errorMessage texts of a refusal (ExecutionStatus="1")
  // True when the outcome proves nothing was filed.
  bool nothing_filed() const;
};

struct UploadResult {
  bool ok = false;
  std::string index;  // index_incarcare, when ok
  UploadError error;  // when not ok
};

// POST base + "/FCTEL/rest/upload?standard=UBL&cif=<cif>", body = xml.
// 429 is retried by retry-after (three times), 5xx is not.
UploadResult upload_invoice(const AnafClient& c, const std::string& xml, std::string_view access_token,
                            std::string_view cif);

// The reader of a 2xx reply body: the XML header (ExecutionStatus 0 with
// index_incarcare, or 1 with Errors) or the JSON {"dateResponse":{"index_incarcare":"…"}}.
UploadResult parse_upload_reply(std::string_view body);

}  // namespace tavorin::anaf
