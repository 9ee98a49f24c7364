#include "anaf/status.h"

#include <pugixml.hpp>
#include <zip.h>

#include <memory>

#include "anaf/errors.h"
#include "anaf/reply_json.h"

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
  constexpr zip_uint64_t kEntryLimit = 10u * 1024 * 1024;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(zip_bytes.data(), zip_bytes.size(), 0, &err);
  if (!src) return {};
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!za) {
    zip_source_free(src);
    return {};
  }
  std::unique_ptr<zip_t, decltype(&zip_discard)> guard(za, zip_discard);
  std::vector<std::string> messages;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
    std::string_view name(st.name);
    if (name.starts_with("semnatura") || !name.ends_with(".xml")) continue;
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (!f) continue;
    std::string data;
    char buf[65536];
    zip_int64_t got;
    bool over = false;
    while ((got = zip_fread(f, buf, sizeof buf)) > 0) {
      data.append(buf, static_cast<std::size_t>(got));
      if (data.size() > kEntryLimit) {
        over = true;
        break;
      }
    }
    zip_fclose(f);
    if (over) continue;
    pugi::xml_document doc;
    if (!doc.load_buffer(data.data(), data.size(), pugi::parse_default & ~pugi::parse_doctype)) continue;
    collect_errors(doc, messages);
  }
  return messages;
}

}  // namespace tavorin::anaf
