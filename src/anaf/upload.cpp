#include "anaf/upload.h"

#include <pugixml.hpp>

#include "anaf/errors.h"
#include "anaf/reply_json.h"

namespace tavorin::anaf {

namespace {

using Kind = UploadError::Kind;

UploadResult failed(Kind k, std::string text, std::vector<std::string> messages = {}) {
  UploadResult r;
  r.error.kind = k;
  r.error.text = std::move(text);
  r.error.messages = std::move(messages);
  return r;
}

UploadResult unreadable(const std::string& why) { return failed(Kind::Unreadable, "Răspuns ANAF invalid: " + why); }

UploadResult from_xml(std::string_view body) {
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size(), pugi::parse_default & ~pugi::parse_doctype))
    return unreadable("XML nevalid sau incomplet");
  const pugi::xml_node header = doc.document_element();
  std::string_view name = header.name();
  if (auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  if (name != "header") return unreadable("elementul „" + std::string(name) + "” în loc de „header”");
  const std::string status = header.attribute("ExecutionStatus").as_string();
  std::vector<std::string> messages;
  for (pugi::xml_node n : header.children()) {
    std::string_view child = n.name();
    if (auto colon = child.find(':'); colon != std::string_view::npos) child.remove_prefix(colon + 1);
    if (child == "Errors" || child == "Error") messages.emplace_back(n.attribute("errorMessage").as_string());
  }
  if (status == "0") {
    const std::string index = header.attribute("index_incarcare").as_string();
    if (index.empty()) return unreadable("lipsește „index_incarcare”");
    UploadResult r;
    r.ok = true;
    r.index = index;
    return r;
  }
  if (status == "1") {
    if (messages.empty()) return failed(Kind::Refused, "ANAF a refuzat încărcarea fără să precizeze motivul.");
    return failed(Kind::Refused, explain_anaf_messages(messages), messages);
  }
  return unreadable("„ExecutionStatus” lipsește sau are valoarea „" + status + "”");
}

UploadResult from_json(std::string_view body) {
  auto j = read_reply_json(body);
  if (!j) return unreadable(j.error());
  auto one = [](const ReplyJson& v, const char* name, std::string& why) -> const ReplyJson* {
    if (v.is_array()) {
      if (v.size() != 1) {
        why = std::string("listă de ") + std::to_string(v.size()) + " valori în loc de struct " + name + " with 1 element";
        return nullptr;
      }
      return &v[0];
    }
    return &v;
  };
  std::string why;
  const ReplyJson* raw = one(*j, "UploadRaw", why);
  if (!raw) return unreadable(why);
  if (!raw->is_object()) return unreadable("răspunsul nu este obiect JSON");
  auto dr = raw->find("dateResponse");
  if (dr == raw->end()) return unreadable("lipsește câmpul „dateResponse”");
  const ReplyJson* d = one(*dr, "UploadDateResponse", why);
  if (!d) return unreadable(why);
  std::string index;
  if (d->is_array()) return unreadable("câmpul „dateResponse” are altă formă");
  if (!d->is_object() || !text_member(*d, "index_incarcare", index, why)) return unreadable(why.empty() ? "câmpul „dateResponse” nu este obiect" : why);
  UploadResult r;
  r.ok = true;
  r.index = index;
  return r;
}

}  // namespace

bool UploadError::nothing_filed() const {
  switch (kind) {
    case Kind::NotSent:
    case Kind::RateLimited:
    case Kind::Unauthorized:
    case Kind::OtherStatus:
    case Kind::Refused: return true;
    default: return false;
  }
}

UploadResult parse_upload_reply(std::string_view body) {
  const std::string_view t = trim_reply(body);
  if (t.empty()) return unreadable("răspuns gol");
  if (looks_like_html(t)) return unreadable("ANAF a răspuns cu o pagină HTML");
  if (t.front() == '<') return from_xml(t);
  if (t.front() == '{' || t.front() == '[') return from_json(t);
  return unreadable("răspunsul nu este nici XML, nici JSON");
}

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
      case FailureKind::TooLarge: return failed(Kind::TooLarge, "Răspuns ANAF invalid: răspuns prea mare");
    }
  }
  observe_tls_leaf(*ex.response, c.base_url + "/FCTEL/rest/upload");
  return parse_upload_reply(ex.response->body);
}

}  // namespace tavorin::anaf
