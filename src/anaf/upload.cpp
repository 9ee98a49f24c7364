/*
 * Posts one invoice's XML through send_with_retries and sorts the outcome into an UploadResult. A
 * failed exchange becomes the UploadError kind of the same name; a response goes on to
 * parse_upload_reply, which can still report an error.
 */
#include "anaf/upload.h"

#include "anaf/errors.h"

namespace tavorin::anaf {

namespace {

using Kind = UploadError::Kind;

// r.ok stays at its default false, which is what marks the result as failed.
UploadResult failed(Kind k, std::string text, std::vector<std::string> messages = {}) {
  UploadResult r;
  r.error.kind = k;
  r.error.text = std::move(text);
  r.error.messages = std::move(messages);
  return r;
}

}  // namespace

UploadResult upload_invoice(const AnafClient& c, const std::string& xml, std::string_view access_token,
                            std::string_view cif) {
  ReplyPolicy pol;
  pol.send_prefix = "Upload request eșuat: ";
  pol.rate_limited = "Limita ANAF depășită (429). Așteptați câteva minute și reîncercați.";
  pol.server_log = "ANAF upload server error";
  pol.other_log = "ANAF upload error";
  pol.retry_5xx = false;  // the first copy may have been filed
  HttpRequest req{"POST",
                  c.base_url + "/FCTEL/rest/upload?" + form_encode({{"standard", "UBL"}, {"cif", query_cif(cif)}}),
                  {{"Content-Type", "text/plain"}},
                  xml};
  auto ex = send_with_retries(c, std::move(req), access_token, pol);
  if (!ex.ok()) {
    switch (ex.kind) {
      case FailureKind::NotSent: return failed(Kind::NotSent, ex.error);
      case FailureKind::Sent: return failed(Kind::Sent, ex.error);
      case FailureKind::RateLimited: return failed(Kind::RateLimited, ex.error);
      case FailureKind::Unauthorized: return failed(Kind::Unauthorized, ex.error);
      case FailureKind::ServerError: return failed(Kind::ServerError, ex.error);
      case FailureKind::OtherStatus: return failed(Kind::OtherStatus, ex.error);
      // This kind alone gets a fixed text in place of the client's error.
      case FailureKind::TooLarge: return failed(Kind::TooLarge, "Răspuns ANAF invalid: răspuns prea mare");
    }
  }
  // Reached only after ok(), so the response is there to dereference. The address is given without
  // the query, leaving out the cif.
  observe_tls_leaf(*ex.response, c.base_url + "/FCTEL/rest/upload");
  return parse_upload_reply(ex.response->body);
}

}  // namespace tavorin::anaf
