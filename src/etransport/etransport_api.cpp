/*
 * Builds the three requests to the e-Transport service and turns each result into an outcome
 * value. Each function passes its request, the bearer token and a policy from read_policy to
 * anaf::send_with_retries, maps a failed exchange onto its own outcome type, and leaves a
 * delivered body to the readers of replies.h. The upload alone must also tell a document that was
 * surely not filed from one that may have been, because the caller removes the row in the first
 * case and keeps it in the second.
 */
#include "etransport/etransport_api.h"

#include "support/log.h"
#include "support/text.h"
#include "support/fiscal_code.h"

namespace tavorin::etransport {

namespace {

constexpr std::string_view kLog = "rovendra_desktop_lib::etransport::api";
using Kind = UploadOutcome::Kind;

UploadOutcome outcome(Kind k, std::string error) {
  UploadOutcome o;
  o.kind = k;
  o.error = std::move(error);
  return o;
}

// `what` opens the text for a failed send: "Stare" gives "Stare e-Transport request eșuat: ".
// Fields not set here keep the defaults of ReplyPolicy.
anaf::ReplyPolicy read_policy(const char* what) {
  anaf::ReplyPolicy p;
  p.send_prefix = std::string(what) + " e-Transport request eșuat: ";
  p.rate_limited = "Limita ANAF depășită (429). Așteptați câteva minute și reîncercați.";
  p.server_log = "ANAF e-Transport server error";
  p.other_log = "ANAF e-Transport error";
  return p;
}

}  // namespace

UploadOutcome upload_etransport(const anaf::AnafClient& c, const std::string& xml, std::string_view token,
                                std::string_view cui) {
  anaf::ReplyPolicy p = read_policy("Upload");
  p.retry_5xx = false;  // the first copy may have been filed
  anaf::HttpRequest req{"POST", c.base_url + "/ETRANSPORT/ws/v1/upload/ETRANSP/" + anaf::url_encode(fiscal::without_ro_prefix(cui)) + "/2",
                        {{"Content-Type", "application/xml"}}, xml};
  auto ex = anaf::send_with_retries(c, std::move(req), token, p);
  if (!ex.ok()) {
    // NotFiled lets the caller drop the row, so it is kept for failures that rule out a filing.
    // The last three kinds leave that open and become Unknown; counting them as NotFiled could
    // send the same document twice.
    switch (ex.kind) {
      case anaf::FailureKind::Unauthorized: return outcome(Kind::Unauthorized, anaf::kUnauthorized);
      case anaf::FailureKind::NotSent:
      case anaf::FailureKind::RateLimited: return outcome(Kind::NotFiled, ex.error);
      case anaf::FailureKind::OtherStatus:
        return outcome(Kind::NotFiled, "Eroare comunicare ANAF e-Transport (" + anaf::status_text(ex.status) +
                                           "). Reîncercați.");
      case anaf::FailureKind::Sent:
      case anaf::FailureKind::ServerError:
      case anaf::FailureKind::TooLarge: return outcome(Kind::Unknown, ex.error);
    }
  }
  // A delivered answer is not yet an acceptance: the body decides the kind. The log below gets its
  // length, not its text.
  UploadOutcome r = read_upload_reply(ex.response->body);
  if (r.kind != Kind::Accepted)
    log::warn(kLog, "ANAF e-Transport upload not accepted",
              {{"status", std::to_string(ex.response->status)}, {"body_len", std::to_string(ex.response->body.size())}});
  return r;
}

StatusOutcome upload_status(const anaf::AnafClient& c, std::string_view token, std::string_view index) {
  StatusOutcome out;
  // A stored index is put into the address only in its own form.
  if (!index_in_form(index)) {
    // Only the text is set; the kind stays at the default of StatusOutcome, which has to be
    // Failed.
    out.errors = "Index de încărcare e-Transport nevalid: " + reply_excerpt(index);
    return out;
  }
  anaf::HttpRequest req{"GET", c.base_url + "/ETRANSPORT/ws/v1/stareMesaj/" + anaf::url_encode(index), {}, {}};
  auto ex = anaf::send_with_retries(c, std::move(req), token, read_policy("Stare"));
  if (!ex.ok()) {
    // A 429 is kept apart from Failed so that the status pass can stop and raise its quota flag.
    out.kind = ex.kind == anaf::FailureKind::Unauthorized   ? StatusOutcome::Kind::Unauthorized
               : ex.kind == anaf::FailureKind::RateLimited ? StatusOutcome::Kind::Quota
                                                            : StatusOutcome::Kind::Failed;
    out.errors = ex.error;
    return out;
  }
  return read_status_reply(ex.response->body);
}

// `days` goes into the path as given; the caller keeps it between 1 and 60.
ListOutcome list_declarations(const anaf::AnafClient& c, std::string_view token, std::string_view cui, int days) {
  ListOutcome out;
  anaf::HttpRequest req{"GET",
                        c.base_url + "/ETRANSPORT/ws/v1/lista/" + std::to_string(days) + "/" +
                            anaf::url_encode(fiscal::without_ro_prefix(cui)),
                        {},
                        {}};
  auto ex = anaf::send_with_retries(c, std::move(req), token, read_policy("Lista"));
  if (!ex.ok()) {
    // With both flags false the error text alone tells a failed list from one that lacks a
    // declaration.
    out.unauthorized = ex.kind == anaf::FailureKind::Unauthorized;
    out.quota = ex.kind == anaf::FailureKind::RateLimited;
    out.error = ex.error;
    return out;
  }
  return read_list_reply(ex.response->body);
}

}  // namespace tavorin::etransport
