/*
 * Fetches message lists and message archives from the authority and turns each list reply into
 * SpvMessage values. The list calls build a query, send it and hand the body to one shared reader,
 * which separates three outcomes: a malformed body, an error text from the service, and a page
 * that may be empty. The e-Factura calls go through send_with_retries, which gets its wording from
 * a ReplyPolicy; the SPV web service call sends once and does its own checks of client, token and
 * status. No state is kept between calls.
 */
#include "anaf/spv_api.h"

#include <algorithm>

#include "anaf/errors.h"
#include "anaf/replies.h"
#include "anaf/reply_json.h"
#include "support/log.h"

namespace tavorin::anaf {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::anaf::spv";

// One list reply after reading. A malformed body never becomes a Page: it is the failed Result of
// read_page. A Page with `eroare` set carries no messages, and callers must test that field before
// they use the list, or a refusal would pass for an empty one.
struct Page {
  std::vector<SpvMessage> messages;
  std::optional<long long> total_pages;
  std::optional<std::string> eroare;  // an error other than "no messages"
  bool past_end = false;              // "page N is beyond the number of pages"
};

// Reads one message given either as an object or as a bare list of its six values. On false, `why`
// holds the reason and `m` may be partly filled, so the caller must drop it.
bool read_message(const ReplyJson& j, SpvMessage& m, std::string& why) {
  if (j.is_array()) {
    if (j.size() != 6) {
      why = "listă de " + std::to_string(j.size()) + " valori în loc de struct SpvMessageRaw with 6 elements";
      return false;
    }
    // The list form has no names, so the position decides: the first value becomes `id`, the fifth
    // `id_solicitare`. The order of `names` is therefore part of the format. The rebuilt value is
    // an object, so the call below goes one level deep and both forms pass the same member checks.
    ReplyJson o = ReplyJson::object();
    const char* names[] = {"id", "tip", "data_creare", "cif", "id_solicitare", "detalii"};
    for (int i = 0; i < 6; ++i) o[names[i]] = j[static_cast<std::size_t>(i)];
    return read_message(o, m, why);
  }
  if (!j.is_object()) {
    why = "un mesaj nu este obiect JSON";
    return false;
  }
  // The chain stops at the first member that fails, so `why` names that one and is not overwritten
  // by a later member.
  return text_member(j, "id", m.id, why) && text_member(j, "tip", m.tip, why) &&
         text_member(j, "data_creare", m.data_creare, why) && text_member(j, "cif", m.cif, why) &&
         optional_text_member(j, "id_solicitare", m.id_solicitare, why) &&
         optional_text_member(j, "detalii", m.detalii, why);
}

// Shared by the paged, plain and SPV web service lists. It fails only for a body of the wrong
// shape; an error text of the service comes back inside a good Page, because callers add a "JSON
// invalid" prefix to the first and pass the second through explain_anaf_message.
Result<Page> read_page(std::string_view body) {
  auto parsed = read_reply_json(body);
  if (!parsed) return fail(parsed.error());
  const ReplyJson& j = *parsed;
  Page page;
  const ReplyJson* mesaje = nullptr;
  // A top-level list must hold exactly one value, which is taken as `mesaje`: [[a, b]] gives two
  // messages, while [] fails with "listă de 0 valori". This form carries no page count.
  if (j.is_array()) {
    if (j.size() != 1) return fail("listă de " + std::to_string(j.size()) + " valori în loc de struct MessagesRaw with 1 element");
    mesaje = &j[0];
  } else if (j.is_object()) {
    // A null `eroare` counts as absent. A text one is settled before `mesaje` is looked at, so
    // messages beside an error are ignored.
    if (auto it = j.find("eroare"); it != j.end() && !it->is_null()) {
      if (!it->is_string()) return fail("câmpul „eroare” nu este text");
      const std::string e = it->get<std::string>();
      // "No messages" is a normal answer, spelled with or without the diacritic. The page returned
      // is empty, which also ends the paged loop.
      if (e.starts_with("Nu exista mesaje") || e.starts_with("Nu există mesaje")) return page;
      // Asking past the last page is answered with an error text; both parts must match before it
      // is taken as the end of the list, otherwise it is reported as an error.
      if (e.starts_with("Pagina solicitata") && e.find("mai mare") != std::string::npos) {
        page.past_end = true;
        return page;
      }
      page.eroare = e;
      return page;
    }
    if (auto it = j.find("mesaje"); it != j.end()) mesaje = &*it;
    if (auto it = j.find("numar_total_pagini"); it != j.end() && !it->is_null()) {
      if (!it->is_number_integer()) return fail("câmpul „numar_total_pagini” nu este număr întreg");
      page.total_pages = it->get<long long>();
    }
  } else {
    return fail("răspunsul nu este obiect JSON");
  }
  // A missing or null `mesaje` is an empty page, not a malformed one; a value of another type is
  // refused just below.
  if (!mesaje || mesaje->is_null()) return page;
  if (!mesaje->is_array()) return fail("câmpul „mesaje” nu este listă");
  for (const auto& item : *mesaje) {
    SpvMessage m;
    std::string why;
    // One unreadable message fails the whole page, so a caller never gets a list with a message
    // silently left out.
    if (!read_message(item, m, why)) return fail(why);
    page.messages.push_back(std::move(m));
  }
  return page;
}

// Null means no filter: callers then leave `filtru` out of the query instead of sending it empty.
const char* filter_code(MessageFilter f) {
  switch (f) {
    case MessageFilter::Received: return "P";
    case MessageFilter::Sent: return "T";
    case MessageFilter::Errors: return "E";
    case MessageFilter::BuyerMessages: return "R";
    case MessageFilter::All: break;
  }
  return nullptr;
}

// A clock set on the client wins over the program's own, which lets a caller fix the time window.
std::int64_t now_ms(const AnafClient& c) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             (c.clock ? *c.clock : tavorin::clock()).now().time_since_epoch())
      .count();
}

}  // namespace

// Does not look at `past_end`: such a reply gives an empty list here.
Result<std::vector<SpvMessage>> parse_messages_reply(std::string_view body) {
  auto page = read_page(body);
  if (!page) return fail(page.error());
  if (page->eroare) return fail(explain_anaf_message(*page->eroare));
  return std::move(page->messages);
}

Result<std::vector<SpvMessage>> list_messages_between(const AnafClient& c, std::string_view access_token,
                                                      std::string_view cif, std::int64_t start_ms,
                                                      std::int64_t end_ms, MessageFilter filter) {
  std::vector<SpvMessage> all;
  // Pages count from 1. With a total of 3, pages 1 to 3 are asked for and the call returns after
  // the third; without a total it goes on until an empty page or the "beyond the last page"
  // answer.
  for (int page = 1; page <= kMaxPages; ++page) {
    const std::string p = std::to_string(page);
    std::vector<std::pair<std::string, std::string>> q = {
        {"startTime", std::to_string(start_ms)}, {"endTime", std::to_string(end_ms)}, {"cif", query_cif(cif)}, {"pagina", p}};
    if (const char* f = filter_code(filter)) q.emplace_back("filtru", f);
    ReplyPolicy pol;
    pol.send_prefix = "List messages request eșuat (pagina " + p + "): ";
    pol.rate_limited = "ANAF list_messages rate-limited (429) la pagina " + p;
    pol.server_log = "ANAF list_messages server error";
    pol.other_log = "ANAF list messages error";
    auto ex = send_with_retries(c, {"GET", c.base_url + "/FCTEL/rest/listaMesajePaginatieFactura?" + form_encode(q), {}, {}},
                                access_token, pol);
    if (!ex.ok()) return fail(ex.error);
    auto parsed = read_page(ex.response->body);
    if (!parsed) return fail("JSON messages invalid la pagina " + p + ": " + parsed.error());
    if (parsed->eroare) return fail(explain_anaf_message(*parsed->eroare));
    if (parsed->past_end || parsed->messages.empty()) return all;
    for (auto& m : parsed->messages) all.push_back(std::move(m));
    // Tested after the messages are moved over, so the last page is kept. A total of 0 or 1 ends
    // the loop on page 1.
    if (parsed->total_pages && page >= *parsed->total_pages) return all;
  }
  // Reached when page 1000 still gave messages and no total ended the loop. What was gathered is
  // returned as a success, so this warning is the only sign of the cut.
  log::warn(kTarget, "list_messages: exceeded MAX_PAGES (1000) — terminating pagination loop to prevent infinite loop",
            {{"page", std::to_string(kMaxPages)}, {"company_cui", std::string(cif)}});
  return all;
}

Result<std::vector<SpvMessage>> list_messages(const AnafClient& c, std::string_view access_token,
                                              std::string_view cif, std::uint32_t days, MessageFilter filter) {
  // The service refuses a start more than 60 days back: "the last 60 days"
  // starts a little later, so that the request's latency never takes it over.
  const std::int64_t end = now_ms(c);
  // Widened to 64 bits before multiplying, since 60 days are 5,184,000,000 ms, more than 32 bits
  // hold. 59 days give 5,097,600,000 and pass unchanged; 60 or more are cut to 5,183,400,000.
  const std::int64_t span = std::min<std::int64_t>(static_cast<std::int64_t>(days) * 86'400'000, kMaxListSpanMs);
  return list_messages_between(c, access_token, cif, end - span, end, filter);
}

// Sends `days` as given, without the cap that list_messages applies, and reads a single reply, so
// a page count in it is ignored.
Result<std::vector<SpvMessage>> list_messages_recent(const AnafClient& c, std::string_view access_token,
                                                     std::string_view cif, std::uint32_t days, MessageFilter filter) {
  std::vector<std::pair<std::string, std::string>> q = {{"zile", std::to_string(days)}, {"cif", query_cif(cif)}};
  if (const char* f = filter_code(filter)) q.emplace_back("filtru", f);
  ReplyPolicy pol;
  pol.send_prefix = "List messages request eșuat: ";
  pol.rate_limited = "ANAF list_messages rate-limited (429)";
  pol.server_log = "ANAF list_messages server error";
  pol.other_log = "ANAF list messages error";
  auto ex = send_with_retries(c, {"GET", c.base_url + "/FCTEL/rest/listaMesajeFactura?" + form_encode(q), {}, {}},
                              access_token, pol);
  if (!ex.ok()) return fail(ex.error);
  auto parsed = read_page(ex.response->body);
  if (!parsed) return fail("JSON messages invalid: " + parsed.error());
  if (parsed->eroare) return fail(explain_anaf_message(*parsed->eroare));
  return std::move(parsed->messages);
}

Result<std::string> download_message(const AnafClient& c, std::string_view access_token, std::string_view id) {
  static const std::string kTooLarge = "Răspuns SPV prea mare (peste 25 MiB) — descărcare respinsă.";
  ReplyPolicy pol;
  pol.send_prefix = "Download request eșuat: ";
  pol.rate_limited = "ANAF download rate-limited (429)";
  pol.server_log = "ANAF download server error";
  pol.other_log = "ANAF download error";
  auto ex = send_with_retries(c, {"GET", c.base_url + "/FCTEL/rest/descarcare?id=" + url_encode(id), {}, {}},
                              access_token, pol);
  // The size limit gets its own Romanian text; other failures keep the text send_with_retries
  // made.
  if (!ex.ok()) return fail(ex.kind == FailureKind::TooLarge ? kTooLarge : ex.error);
  // A 2xx status alone does not prove an archive, so the body is still examined before it is
  // handed out.
  return read_download_reply(std::move(ex.response->body));
}

// Goes to the HTTP client directly, so the checks on client, token and status are made here one by
// one.
Result<std::vector<SpvMessage>> list_spv_messages(const AnafClient& c, std::string_view access_token,
                                                  std::string_view cif, std::uint32_t days) {
  const std::string prefix = "List SPV messages request eșuat: ";
  if (!c.http) return fail(prefix + (c.build_error.empty() ? "clientul HTTP ANAF lipsește" : c.build_error));
  // The token is copied into a header line, where a control character such as a line break could
  // end the line early. The bytes are compared as unsigned, so those above 0x7f are not taken for
  // control characters.
  for (unsigned char ch : access_token)
    if (ch < 0x20 || ch == 0x7f) return fail(prefix + "tokenul de acces conține caractere de control");
  HttpRequest req{"GET",
                  spvws_base() + "/listaMesaje?" + form_encode({{"zile", std::to_string(days)}, {"cif", query_cif(cif)}}),
                  {{"Authorization", "Bearer " + std::string(access_token)}},
                  {}};
  auto out = c.http->send(req);
  if (!out.ok()) return fail(prefix + out.failure.text);
  const HttpResponse& r = *out.response;
  // Tested before the general status check so that an unauthorized answer keeps its own message,
  // kUnauthorized, instead of the communication error below.
  if (r.status == 401) return fail(kUnauthorized);
  if (r.status < 200 || r.status > 299) {
    // Logs the status and the length of the body, not its content.
    log::warn(kTarget, "ANAF SPVWS2 list messages error",
              {{"status", std::to_string(r.status)}, {"body_len", std::to_string(r.body.size())}});
    return fail("Eroare comunicare ANAF SPV (" + status_text(r.status) + "). Reîncercați sau contactați suportul.");
  }
  auto page = read_page(r.body);
  if (!page) return fail("JSON SPV messages invalid: " + page.error());
  if (page->eroare) return fail(explain_anaf_message(*page->eroare));
  return std::move(page->messages);
}

}  // namespace tavorin::anaf
