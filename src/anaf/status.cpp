#include "anaf/status.h"

#include <pugixml.hpp>

#include <memory>

#include "anaf/errors.h"
#include "anaf/reply_json.h"
#include "support/zip_reader.h"

namespace tavorin::anaf {

namespace {

std::string_view local_name(const char* n) {
  std::string_view s(n);
  if (auto colon = s.find(':'); colon != std::string_view::npos) s.remove_prefix(colon + 1);
  return s;
}

std::optional<std::string> attr(const pugi::xml_node& n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  if (!a) return std::nullopt;
  return std::string(a.value());
}

void collect_errors(const pugi::xml_node& n, std::vector<std::string>& out) {
  for (pugi::xml_node c : n.children()) {
    const auto name = local_name(c.name());
    if ((name == "Error" || name == "Errors") && c.attribute("errorMessage")) out.emplace_back(c.attribute("errorMessage").value());
    collect_errors(c, out);
  }
}

Result<StatusResponse> from_xml(std::string_view body) {
  const std::string prefix = "Răspuns ANAF invalid la interogarea stării: ";
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size(), pugi::parse_default & ~pugi::parse_doctype))
    return fail(prefix + "XML nevalid sau incomplet");
  const pugi::xml_node h = doc.document_element();
  if (local_name(h.name()) != "header") return fail(prefix + "elementul „" + std::string(local_name(h.name())) + "” în loc de „header”");
  std::vector<std::string> errors;
  collect_errors(h, errors);
  const auto stare = attr(h, "stare");
  if (!stare) {
    if (!errors.empty()) return fail(explain_anaf_messages(errors));
    return fail(prefix + "lipsește „stare”");
  }
  StatusResponse s;
  s.stare = *stare;
  s.id_descarcare = attr(h, "id_descarcare");
  s.index_incarcare = attr(h, "index_incarcare");
  if (!errors.empty()) s.erori = explain_anaf_messages(errors);
  return s;
}

Result<StatusResponse> from_json(std::string_view body) {
  const std::string prefix = "JSON status invalid: ";
  auto j = read_reply_json(body);
  if (!j) return fail(prefix + j.error());
  ReplyJson o = *j;
  if (o.is_array()) {
    if (o.size() != 4) return fail(prefix + "listă de " + std::to_string(o.size()) + " valori în loc de struct StatusResponse with 4 elements");
    ReplyJson m = ReplyJson::object();
    const char* names[] = {"stare", "descriere", "index_incarcare", "erori"};
    for (std::size_t i = 0; i < 4; ++i) m[names[i]] = o[i];
    o = std::move(m);
  }
  if (!o.is_object()) return fail(prefix + "răspunsul nu este obiect JSON");
  StatusResponse s;
  std::string why;
  if (!text_member(o, "stare", s.stare, why) || !optional_text_member(o, "descriere", s.descriere, why) ||
      !optional_text_member(o, "index_incarcare", s.index_incarcare, why) ||
      !optional_text_member(o, "erori", s.erori, why) || !optional_text_member(o, "id_descarcare", s.id_descarcare, why))
    return fail(prefix + why);
  return s;
}

}  // namespace

Result<StatusResponse> parse_status_reply(std::string_view body) {
  const std::string_view t = trim_reply(body);
  if (t.empty()) return fail("Răspuns ANAF invalid la interogarea stării: răspuns gol");
  if (looks_like_html(t)) return fail("Răspuns ANAF invalid la interogarea stării: pagină HTML");
  if (t.front() == '<') return from_xml(t);
  return from_json(t);
}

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
  if (messages.empty()) return std::nullopt;
  return explain_anaf_messages(messages);
}

std::vector<std::string> rejection_messages_from_archive(const std::string& zip_bytes) {
  support::ZipLimits limits;
  limits.max_entry_bytes = 10u * 1024 * 1024;
  std::optional<support::ZipReader> za;
  try {
    za.emplace(zip_bytes, limits);
  } catch (const support::ZipError&) {
    return {};
  }
  std::vector<std::string> messages;
  for (std::size_t i = 0; i < za->size(); ++i) {
    std::string data;
    try {
      const std::string name = za->name(i);
      if (name.starts_with("semnatura") || !name.ends_with(".xml")) continue;
      data = za->read(i);
    } catch (const support::ZipError&) {
      continue;
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(data.data(), data.size(), pugi::parse_default & ~pugi::parse_doctype)) continue;
    collect_errors(doc, messages);
  }
  return messages;
}

}  // namespace tavorin::anaf
