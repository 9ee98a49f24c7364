/*
 * Turns the JSON bodies of the authority's upload, status and list answers into outcome structs,
 * without sending or storing anything. Each reader parses the body first, and one that is not a
 * JSON object ends as Unknown, Failed or not `ok`, with an excerpt for the message. The outcome
 * decides what callers do with a stored mark: NotFiled lets the submission remove it, Unknown
 * keeps it for reconciliation, and only an `ok` list lets a row be released. Doubtful answers
 * therefore lean towards the outcome that keeps the row.
 */
#include "etransport/replies.h"

#include <limits>

#include "anaf/reply_json.h"
#include "support/text.h"

namespace tavorin::etransport {

namespace {

using anaf::ReplyJson;
using Kind = UploadOutcome::Kind;

std::string excerpt(std::string_view body) { return reply_excerpt(body); }

UploadOutcome outcome(Kind k, std::string error) {
  UploadOutcome o;
  o.kind = k;
  o.error = std::move(error);
  return o;
}

// A JSON number that is a whole number within i64.
std::optional<std::int64_t> whole(const ReplyJson& v) {
  // An unsigned number counts as an integer too: it is asked about first, so
  // one above the i64 range is no whole number here rather than a negative one.
  if (v.is_number_unsigned()) {
    // 9223372036854775808, one above the i64 maximum, gives nothing here; the cast would otherwise
    // turn it negative.
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  // A number written with a fraction, even 1.0, is not an integer to the parser and gives nothing.
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

// The messages of the "Errors" (else "errors") list.
std::vector<std::string> error_messages(const ReplyJson& obj) {
  // An empty result covers a missing list, one that is not an array, and entries without a text
  // message; callers read it as "no errors given".
  std::vector<std::string> out;
  auto it = obj.find("Errors");
  // The second spelling is tried only when the first key is absent, not when it is there but
  // empty.
  if (it == obj.end()) it = obj.find("errors");
  if (it == obj.end() || !it->is_array()) return out;
  for (const auto& e : *it) {
    if (!e.is_object()) continue;
    auto m = e.find("errorMessage");
    if (m == e.end()) m = e.find("message");
    if (m != e.end() && m->is_string()) out.push_back(m->get<std::string>());
  }
  return out;
}

// The authority's answers to a quota that is used up for the day.
bool quota_text(std::string_view t) {
  const std::string l = text::ascii_lower(t);
  return l.find("s-au facut deja") != std::string::npos || l.find("limita") != std::string::npos ||
         l.find("numarul maxim") != std::string::npos;
}

// Text and whole numbers come out alike, so an index sent as 5001 or "5001" compares equal. A
// missing member, null, a fraction or a boolean gives an empty text.
std::string member_text(const ReplyJson& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (auto n = whole(*it)) return std::to_string(*n);
  return {};
}

}  // namespace

std::string reply_excerpt(std::string_view body) {
  const std::string t = text::trim(body);
  return t.substr(0, text::char_offset(t, 300));
}

// Example: "10000000000000" sums to 49 + 13 * 48 = 673, so its UIT ends in 73: "1000000000000073".
// Lower-case letters are refused, not converted.
bool uit_in_form(std::string_view uit) {
  static constexpr std::string_view kAlphabet = "0123456789ACDEFHJKLMNPQRTUVWXY";
  // The length is checked first because the reads below go up to position 15.
  if (uit.size() != 16) return false;
  int sum = 0;
  for (std::size_t i = 0; i < 14; ++i) {
    if (kAlphabet.find(uit[i]) == std::string_view::npos) return false;
    sum += static_cast<unsigned char>(uit[i]);
  }
  if (uit[14] < '0' || uit[14] > '9' || uit[15] < '0' || uit[15] > '9') return false;
  return (uit[14] - '0') * 10 + (uit[15] - '0') == sum % 100;
}

bool index_in_form(std::string_view index) {
  // Eighteen digits always fit an i64, so an index sent as a number passes through `whole`
  // unharmed. "0" is refused with the leading zeros.
  if (index.empty() || index.size() > 18 || index.front() == '0') return false;
  for (char c : index)
    if (c < '0' || c > '9') return false;
  return true;
}

// The order of the checks matters: a clear refusal is looked for first, and only then is the reply
// tested as an acceptance. NotFiled makes the submission delete its mark, so it is given only on
// error messages or a whole non-zero ExecutionStatus.
UploadOutcome read_upload_reply(std::string_view body) {
  auto j = anaf::read_reply_json(body);
  if (!j) return outcome(Kind::Unknown, "Răspuns e-Transport neașteptat de la ANAF: " + excerpt(body));
  const ReplyJson& o = j.value();
  if (!o.is_object()) return outcome(Kind::Unknown, "Răspuns e-Transport fără index de încărcare: " + excerpt(body));
  // Error messages win over an index or UIT in the same reply.
  if (const auto messages = error_messages(o); !messages.empty())
    return outcome(Kind::NotFiled, "ANAF a respins declarația e-Transport: " + text::join(messages, "; "));
  const auto status = o.find("ExecutionStatus");
  if (status != o.end())
    if (const auto n = whole(*status); n && *n != 0)
      return outcome(Kind::NotFiled, "ANAF a respins declarația e-Transport (ExecutionStatus=" + std::to_string(*n) + ").");
  // From here on the reply claims the declaration was taken: anything in it
  // outside the service's forms leaves the outcome to the list.
  std::string index;
  // Tells a reply with no usable index from one whose index is malformed, for the message only;
  // both are Unknown.
  bool index_given = false;
  if (auto it = o.find("index_incarcare"); it != o.end()) {
    if (it->is_string()) index = it->get<std::string>();
    else if (auto n = whole(*it)) index = std::to_string(*n);
    index_given = !index.empty();
  }
  if (!index_given) return outcome(Kind::Unknown, "Răspuns e-Transport fără index de încărcare: " + excerpt(body));
  if (!index_in_form(index))
    return outcome(Kind::Unknown, "Răspuns e-Transport cu un index de încărcare nevalid: " + excerpt(body));
  // Catches a status that is missing or not a whole number, such as the text "0", which the
  // refusal check above let through.
  if (status == o.end() || !whole(*status))  // a whole number, and by now 0
    return outcome(Kind::Unknown, "Răspuns e-Transport fără ExecutionStatus numeric: " + excerpt(body));
  // A declaration is taken only with its UIT: a reply without one says
  // nothing the transport can go on, and the list tells what was filed.
  UploadOutcome r;
  const auto it = o.find("UIT");
  if (it == o.end() || it->is_null())
    return outcome(Kind::Unknown, "Răspuns e-Transport fără cod UIT: " + excerpt(body));
  if (!it->is_string() || !uit_in_form(it->get<std::string>()))
    return outcome(Kind::Unknown, "Răspuns e-Transport cu un cod UIT nevalid: " + excerpt(body));
  r.uit = it->get<std::string>();
  r.kind = Kind::Accepted;
  r.index = index;
  return r;
}

// `kind` starts as Failed and stays so for a state that is not recognised; the status pass then
// records only the time of the check.
StatusOutcome read_status_reply(std::string_view body) {
  StatusOutcome out;
  auto j = anaf::read_reply_json(body);
  if (!j || !j.value().is_object()) {
    out.errors = "Răspuns e-Transport neașteptat de la ANAF: " + excerpt(body);
    return out;
  }
  const ReplyJson& o = j.value();
  out.stare = member_text(o, "stare");
  out.errors = text::join(error_messages(o), "; ");
  // States are compared exactly, letter case included. The quota texts are looked at only when no
  // known state was given, so a verdict is not lost to a message that mentions a limit.
  if (out.stare == "ok") out.kind = StatusOutcome::Kind::Ok;
  else if (out.stare == "nok" || out.stare == "XML cu erori nepreluat de sistem") out.kind = StatusOutcome::Kind::Nok;
  else if (out.stare == "in prelucrare") out.kind = StatusOutcome::Kind::Processing;
  else if (quota_text(out.errors)) out.kind = StatusOutcome::Kind::Quota;
  // The rejection notice quotes `errors`, so a refusal without messages shows the state itself.
  if (out.kind == StatusOutcome::Kind::Nok && out.errors.empty()) out.errors = out.stare;
  return out;
}

// `ok` is what allows a row missing from the list to be released as never filed, so an answer
// without a list earns it only with the explicit "no messages" text.
ListOutcome read_list_reply(std::string_view body) {
  ListOutcome out;
  auto j = anaf::read_reply_json(body);
  if (!j || !j.value().is_object()) {
    out.error = "Răspuns e-Transport neașteptat de la ANAF: " + excerpt(body);
    return out;
  }
  const ReplyJson& o = j.value();
  auto list = o.find("mesaje");
  if (list == o.end() || list->is_null()) {
    const std::string errors = text::join(error_messages(o), "; ");
    // "Nu exista mesaje in ultimele N zile": a complete, empty answer.
    if (text::ascii_lower(errors).find("nu exista mesaje") != std::string::npos) {
      out.ok = true;
      return out;
    }
    // Any other answer without a list is a failure; `quota` also tells the status pass to stop.
    out.quota = quota_text(errors);
    out.error = errors.empty() ? "Răspuns e-Transport fără listă de mesaje." : errors;
    return out;
  }
  if (!list->is_array()) {
    out.error = "Răspuns e-Transport neașteptat de la ANAF: " + excerpt(body);
    return out;
  }
  for (const auto& m : *list) {
    if (!m.is_object()) continue;
    ListedDeclaration d;
    d.ref_decl = member_text(m, "ref_decl");
    d.id_incarcare = member_text(m, "id_incarcare");
    d.data_creare = member_text(m, "data_creare");
    d.tip_op = member_text(m, "tip_op");
    d.data_transp = member_text(m, "data_transp");
    d.nr_veh = member_text(m, "nr_veh");
    // A missing, null or empty UIT is acceptable and leaves `uit` empty; a number or a malformed
    // text marks the entry as out of form.
    if (auto u = m.find("uit"); u != m.end() && !u->is_null()) {
      if (u->is_string()) d.uit = u->get<std::string>();
      d.in_form = u->is_string() && (d.uit.empty() || uit_in_form(d.uit));
    }
    // The raw member is looked at again because `member_text` gives an empty text both for a
    // missing index and for one like 1.5. The missing one leaves `in_form` alone, the other clears
    // it.
    if (const auto i = m.find("id_incarcare"); i != m.end() && !i->is_null() && !index_in_form(d.id_incarcare))
      d.in_form = false;
    out.declarations.push_back(std::move(d));
  }
  out.ok = true;
  return out;
}

}  // namespace tavorin::etransport
