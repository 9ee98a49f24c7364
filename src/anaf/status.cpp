/*
 * Asks for the processing state of one upload and turns a rejection archive into a single readable
 * reason. Sending and retries are left to send_with_retries and reading the body to
 * parse_status_reply, so a failure can come from either step.
 */
#include "anaf/status.h"

#include "anaf/errors.h"

namespace tavorin::anaf {


Result<StatusResponse> check_status(const AnafClient& c, std::string_view access_token, std::string_view upload_index) {
  ReplyPolicy pol;
  pol.send_prefix = "Status request eșuat: ";
  pol.rate_limited = "ANAF check_status rate-limited (429)";
  pol.server_log = "ANAF check_status server error";
  pol.other_log = "ANAF status error";
  auto ex = send_with_retries(
      c, {"GET", c.base_url + "/FCTEL/rest/stareMesaj?" + form_encode({{"id_incarcare", std::string(upload_index)}}), {}, {}},
      access_token, pol);
  if (!ex.ok()) return fail(ex.error);
  return parse_status_reply(ex.response->body);
}

std::optional<std::string> rejection_reason_from_archive(const std::string& zip_bytes) {
  const auto messages = rejection_messages_from_archive(zip_bytes);
  // Without this test an archive holding no error texts would not be told apart from one with a
  // reason.
  if (messages.empty()) return std::nullopt;
  return explain_anaf_messages(messages);
}

}  // namespace tavorin::anaf
