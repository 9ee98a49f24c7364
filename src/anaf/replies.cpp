/*
 * Turns the body of an e-Factura answer into a checked value or a Romanian reason, and gathers the
 * error texts from a rejection archive. The upload and status entry points trim the body, rule out
 * an HTML page, then pick the XML or JSON reader by the first character. The two upload readers
 * finish a success in filed_under and the two status readers in checked, so a value meets the same
 * form test whichever format carried it. Each XML path must call declares_doctype before pugixml
 * loads the text, because the parser itself raises no error for a DOCTYPE.
 */
#include "anaf/replies.h"

#include <pugixml.hpp>

#include <vector>

#include "anaf/errors.h"
#include "anaf/reply_json.h"
#include "anaf/status.h"
#include "anaf/upload.h"
#include "support/text.h"
#include "support/zip_reader.h"

namespace tavorin::anaf {

namespace {

// Clearing parse_doctype only keeps such a node out of the tree; it refuses nothing, so these
// flags do not replace the declares_doctype test.
constexpr unsigned kXmlFlags = pugi::parse_default & ~pugi::parse_doctype;

// Drops the namespace prefix, so "ns2:header" and "header" compare equal. The view points into the
// string passed in and must not outlive the document that holds it.
std::string_view local_name(const char* n) {
  std::string_view s(n);
  if (auto colon = s.find(':'); colon != std::string_view::npos) s.remove_prefix(colon + 1);
  return s;
}

// Keeps a missing attribute (nullopt) apart from an empty one (""). In a status reply the empty
// one goes on to the form tests in checked and fails there.
std::optional<std::string> attr(const pugi::xml_node& n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  if (!a) return std::nullopt;
  return std::string(a.value());
}

// Walks depth first, so texts come out in document order from any nesting. The node passed in is
// not examined itself, only what lies below it. An error element without errorMessage adds
// nothing, but its children are still visited.
void collect_errors(const pugi::xml_node& n, std::vector<std::string>& out) {
  for (pugi::xml_node c : n.children()) {
    const auto name = local_name(c.name());
    if ((name == "Error" || name == "Errors") && c.attribute("errorMessage")) out.emplace_back(c.attribute("errorMessage").value());
    collect_errors(c, out);
  }
}

bool whole_number(std::string_view s) {
  // 18 digits fit a signed 64-bit integer whatever their value, which 19 would not. The
  // leading-zero test also turns away "0" itself.
  if (s.empty() || s.size() > 18 || s.front() == '0') return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// ---- upload ----------------------------------------------------------------

using Kind = UploadError::Kind;

UploadResult upload_failed(Kind k, std::string text, std::vector<std::string> messages = {}) {
  UploadResult r;
  r.error.kind = k;
  r.error.text = std::move(text);
  r.error.messages = std::move(messages);
  return r;
}

// The reason may quote the answer (an element's name): bytes that are no
// UTF-8 are replaced, so the text reaches the page and the logs whole.
UploadResult unreadable(const std::string& why) {
  return upload_failed(Kind::Unreadable,
                       "Răspuns ANAF invalid: " + (text::valid_utf8(why) ? why : text::utf8_lossy_per_byte(why)));
}

// A claimed filing: taken only with an index of the service's form.
UploadResult filed_under(const std::string& index) {
  if (!upload_index_in_form(index)) return unreadable("„index_incarcare” nu este un index de încărcare");
  UploadResult r;
  r.ok = true;
  r.index = index;
  return r;
}

// Reads a header element whose ExecutionStatus decides the result: "0" needs a well-formed index,
// "1" is a refusal, and anything else is unreadable rather than refused, since it does not tell
// whether the invoice was filed.
UploadResult upload_from_xml(std::string_view body) {
  if (declares_doctype(body)) return unreadable("XML cu declarație DOCTYPE");
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size(), kXmlFlags)) return unreadable("XML nevalid sau incomplet");
  const pugi::xml_node header = doc.document_element();
  const std::string_view name = local_name(header.name());
  if (name != "header") return unreadable("elementul „" + std::string(name.substr(0, text::char_offset(name, 64))) + "” în loc de „header”");
  // as_string gives "" for a missing attribute, so an absent status matches neither "0" nor "1"
  // and reaches the last return.
  const std::string status = header.attribute("ExecutionStatus").as_string();
  std::vector<std::string> messages;
  for (pugi::xml_node n : header.children()) {
    const std::string_view child = local_name(n.name());
    if (child == "Errors" || child == "Error") messages.emplace_back(n.attribute("errorMessage").as_string());
  }
  if (status == "0") {
    const std::string index = header.attribute("index_incarcare").as_string();
    if (index.empty()) return unreadable("lipsește „index_incarcare”");
    return filed_under(index);
  }
  if (status == "1") {
    // A refusal without any error element still counts as Refused, with a fixed text in place of
    // the explanation.
    if (messages.empty()) return upload_failed(Kind::Refused, "ANAF a refuzat încărcarea fără să precizeze motivul.");
    return upload_failed(Kind::Refused, explain_anaf_messages(messages), messages);
  }
  return unreadable("„ExecutionStatus” lipsește sau are altă valoare decât 0 sau 1");
}

UploadResult upload_from_json(std::string_view body) {
  auto j = read_reply_json(body);
  if (!j) return unreadable(j.error());
  // Accepts a one-field structure either as itself or wrapped in a list of exactly one, so
  // [{"dateResponse":{"index_incarcare":"57"}}] reads like the bare object. One layer is removed
  // per call. The pointer returned leads into j and is valid only while j lives.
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
  // Still a list after unwrapping means it was nested twice, as in [[...]].
  if (d->is_array()) return unreadable("câmpul „dateResponse” are altă formă");
  // For a non-object the || stops before text_member runs, leaving why empty; that is how the
  // message below tells the two failures apart.
  if (!d->is_object() || !text_member(*d, "index_incarcare", index, why))
    return unreadable(why.empty() ? "câmpul „dateResponse” nu este obiect" : why);
  return filed_under(index);
}

// ---- status ----------------------------------------------------------------

const std::string kStatusPrefix = "Răspuns ANAF invalid la interogarea stării: ";

// The values of a status reply that are stored or asked for again: the
// state, the index and the download id, each of its form.
Result<StatusResponse> checked(StatusResponse s, const std::string& prefix) {
  // The state is required, while the index and download id are tested only when present. One bad
  // value fails the whole reply, so no half-checked response gets out.
  if (!upload_state_in_form(s.stare)) return fail(prefix + "„stare” are o valoare necunoscută");
  if (s.index_incarcare && !upload_index_in_form(*s.index_incarcare))
    return fail(prefix + "„index_incarcare” nu este un index de încărcare");
  if (s.id_descarcare && !message_id_in_form(*s.id_descarcare))
    return fail(prefix + "„id_descarcare” nu este un identificator de mesaj");
  return s;
}

Result<StatusResponse> status_from_xml(std::string_view body) {
  if (declares_doctype(body)) return fail(kStatusPrefix + "XML cu declarație DOCTYPE");
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size(), kXmlFlags)) return fail(kStatusPrefix + "XML nevalid sau incomplet");
  const pugi::xml_node h = doc.document_element();
  if (local_name(h.name()) != "header")
    return fail(kStatusPrefix + "elementul „" + std::string(local_name(h.name()).substr(0, text::char_offset(local_name(h.name()), 64))) + "” în loc de „header”");
  std::vector<std::string> errors;
  collect_errors(h, errors);
  // Errors without a state make the query itself fail with their explanation. With a state present
  // the reply is a valid answer, and the errors travel in erori.
  const auto stare = attr(h, "stare");
  if (!stare) {
    if (!errors.empty()) return fail(explain_anaf_messages(errors));
    return fail(kStatusPrefix + "lipsește „stare”");
  }
  StatusResponse s;
  s.stare = *stare;
  s.id_descarcare = attr(h, "id_descarcare");
  s.index_incarcare = attr(h, "index_incarcare");
  if (!errors.empty()) s.erori = explain_anaf_messages(errors);
  return checked(std::move(s), kStatusPrefix);
}

Result<StatusResponse> status_from_json(std::string_view body) {
  const std::string prefix = "JSON status invalid: ";
  auto j = read_reply_json(body);
  if (!j) return fail(prefix + j.error());
  ReplyJson o = *j;
  // A list is read by position and rebuilt as an object, so one set of checks below serves both
  // shapes. ["ok", null, "57", null] gives stare "ok", index_incarcare "57" and empty descriere
  // and erori; id_descarcare has no position and stays unset.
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
  return checked(std::move(s), prefix);
}

}  // namespace

// True for the kinds after which the invoice is known not to have been filed. Unreadable falls to
// the default, because an answer that cannot be understood may follow an accepted upload; a kind
// added later also counts as uncertain until listed here.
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

bool upload_index_in_form(std::string_view index) { return whole_number(index); }
bool message_id_in_form(std::string_view id) { return whole_number(id); }

bool upload_state_in_form(std::string_view stare) {
  return stare == "ok" || stare == "nok" || stare == "in prelucrare" || stare == "XML cu erori nepreluat de sistem";
}

bool declares_doctype(std::string_view body) {
  // Case-blind, anywhere: pugixml skips a DOCTYPE it is not asked to parse,
  // and an entity it declares would stay in the text as "&name;".
  for (std::size_t at = body.find("<!"); at != std::string_view::npos; at = body.find("<!", at + 2)) {
    // Seven characters cover "doctype" whole and "entity" plus one more. Near the end of the body
    // substr returns a shorter piece, which simply does not match.
    const std::string word = text::ascii_lower(body.substr(at + 2, 7));
    if (word == "doctype" || word.starts_with("entity")) return true;
  }
  return false;
}

UploadResult parse_upload_reply(std::string_view body) {
  const std::string_view t = trim_reply(body);
  if (t.empty()) return unreadable("răspuns gol");
  // Must come before the '<' test, since a page starts with '<' too and would be reported as
  // broken XML.
  if (looks_like_html(t)) return unreadable("ANAF a răspuns cu o pagină HTML");
  if (t.front() == '<') return upload_from_xml(t);
  if (t.front() == '{' || t.front() == '[') return upload_from_json(t);
  return unreadable("răspunsul nu este nici XML, nici JSON");
}

Result<StatusResponse> parse_status_reply(std::string_view body) {
  const std::string_view t = trim_reply(body);
  if (t.empty()) return fail(kStatusPrefix + "răspuns gol");
  if (looks_like_html(t)) return fail(kStatusPrefix + "pagină HTML");
  if (t.front() == '<') return status_from_xml(t);
  // Anything not starting with '<' goes to the JSON reader, which rejects plain text with its own
  // reason.
  return status_from_json(t);
}

Result<std::string> read_download_reply(std::string body) {
  static const std::string kTooLarge = "Răspuns SPV prea mare (peste 25 MiB) — descărcare respinsă.";
  if (body.size() > kMaxReplyBytes) return fail(kTooLarge);
  // Tested on the untrimmed body, as archive bytes must not be altered. Only the two-byte
  // signature is looked at; a damaged archive shows up when it is opened.
  if (body.starts_with("PK")) return body;
  const std::string_view t = trim_reply(body);
  if (!t.empty() && t.front() == '{') {
    auto j = read_reply_json(t);
    if (!j) return fail("Răspuns ANAF invalid la descărcare: " + j.error());
    if (j->is_object()) {
      if (auto it = j->find("eroare"); it != j->end() && it->is_string())
        return fail(explain_anaf_message(it->get<std::string>()));
    }
    return fail("Răspuns ANAF invalid la descărcare: JSON fără arhivă");
  }
  if (looks_like_html(t)) return fail("Răspuns ANAF invalid la descărcare: pagină HTML în loc de arhivă ZIP");
  return fail("Răspuns ANAF invalid la descărcare: nu este o arhivă ZIP");
}

// Works by best effort: an archive that cannot be opened gives an empty list, and an entry that
// cannot be read or parsed is passed over while the others still count. An empty result therefore
// does not prove there were no errors.
std::vector<std::string> rejection_messages_from_archive(const std::string& zip_bytes) {
  support::ZipLimits limits;
  limits.max_entry_bytes = 10u * 1024 * 1024;
  // The optional lets the reader be built inside the try block and used after it.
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
      // Signature entries and anything not ending in lower-case ".xml" are skipped before being
      // unpacked.
      if (name.starts_with("semnatura") || !name.ends_with(".xml")) continue;
      data = za->read(i);
    } catch (const support::ZipError&) {
      continue;
    }
    if (declares_doctype(data)) continue;
    pugi::xml_document doc;
    if (!doc.load_buffer(data.data(), data.size(), kXmlFlags)) continue;
    // Starts from the document node, so a root element that is itself an Error is collected too.
    collect_errors(doc, messages);
  }
  return messages;
}

}  // namespace tavorin::anaf
