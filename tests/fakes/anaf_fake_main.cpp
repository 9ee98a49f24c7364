// tavorin_fake_anaf: the fake ANAF as a program, for the end-to-end tests.
// It prints one JSON line {"base", "control", "caFile"} and serves until
// killed. The control server (plain HTTP on loopback) scripts the fake:
//   POST /script    {endpoint, status, body, contentType, headers{}, delivery, gapMs, times, perform}
//   POST /received  {cif, xml, detalii?}            -> {id}
//   POST /state     {index, stare, errors[]}
//   POST /message   {cif, tip, entries[{name, text}] | zipBase64, idSolicitare?, detalii?}  -> {id}
//   POST /refresh-token {token}                      (as issued by an earlier sign-in)
//   POST /duplicates {form: "refuse" | "reject-later"}
//   POST /limits    {status, downloads}
//   GET  /counts?index=&message=                     -> {statusQueries, downloads}
//   POST /authorize {url}                            -> {location}
//   POST /expire-tokens, /release, /clear
//   GET  /requests, /uploads, /upload-counts, /revoked
// The e-TVA statement (/decont/ws/v1/info) is scripted as the endpoint "etva".
// e-Transport:
//   POST /et/states {index, stari[], errors[]}   POST /et/default-states {stari[]}
//   POST /et/list {showsUploads, echoesReferences}   POST /et/limits {status, lists}
//   GET  /et/uploads -> {requests, uploads[{index, uit, refDeclarant, tipOp, nrVeh, dataTransport, testMode}]}
#include "fakes/walk_clock.h"
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "fakes/anaf_fake.h"
#include "support/base64.h"

using tavorin::fakes::FakeAnaf;
using Json = nlohmann::ordered_json;

namespace {

// Names accepted in the "endpoint" field of /script. The handler refuses a name missing from this
// table with 400 before it calls at(), so that lookup cannot throw. "any" is both an entry here
// and the value used when the field is left out, so the two must stay in step.
const std::map<std::string, FakeAnaf::Endpoint> kEndpoints = {
    {"any", FakeAnaf::Endpoint::Any},           {"authorize", FakeAnaf::Endpoint::Authorize},
    {"token", FakeAnaf::Endpoint::Token},       {"revoke", FakeAnaf::Endpoint::Revoke},
    {"upload", FakeAnaf::Endpoint::Upload},     {"status", FakeAnaf::Endpoint::Status},
    {"list", FakeAnaf::Endpoint::ListPaged},    {"list-recent", FakeAnaf::Endpoint::ListRecent},
    {"download", FakeAnaf::Endpoint::Download}, {"spv", FakeAnaf::Endpoint::SpvList},
    {"et-upload", FakeAnaf::Endpoint::EtUpload}, {"et-status", FakeAnaf::Endpoint::EtStatus},
    {"et-list", FakeAnaf::Endpoint::EtList},   {"etva", FakeAnaf::Endpoint::Etva}};

// A signal handler receives nothing but the signal number, so the server it has to stop is reached
// through this global. It stays null until the control port is bound.
httplib::Server* g_control = nullptr;
extern "C" void on_stop(int) {
  if (g_control) g_control->stop();
}

// Returns void so that a handler can write "return reply(...)" to answer and leave in one
// statement. dump() throws on a string that is not valid UTF-8, so raw bytes cannot be sent back
// this way.
void reply(httplib::Response& res, const Json& j, int status = 200) {
  res.status = status;
  res.set_content(j.dump(), "application/json");
}

}  // namespace

int main(int argc, char** argv) {
  // A client that hangs up in the middle of a reply would otherwise end the whole process with
  // SIGPIPE; ignored, the write just fails.
  std::signal(SIGPIPE, SIG_IGN);
  tavorin::fakes::use_walk_clock();
  // Declared before the control server, so it is destroyed after it: the handlers below hold a
  // reference to it.
  FakeAnaf fake(argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path());
  httplib::Server control;
  // An empty body reads as "{}", so a POST without fields takes the defaults. Parsing runs with
  // exceptions off: malformed text gives a discarded value, which each caller has to test with
  // is_discarded() before it reads fields.
  auto body = [](const httplib::Request& req) { return Json::parse(req.body.empty() ? "{}" : req.body, nullptr, false); };

  control.Post("/script", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded() || !kEndpoints.count(j.value("endpoint", "any"))) return reply(res, {{"error", "endpoint"}}, 400);
    FakeAnaf::Reply r;
    r.status = j.value("status", 200);
    r.body = j.value("body", "");
    r.content_type = j.value("contentType", "application/json");
    // A value that is not a string is sent as its JSON text, so {"Retry-After": 120} becomes the
    // header value "120".
    if (j.contains("headers") && j["headers"].is_object())
      for (auto& [k, v] : j["headers"].items()) r.headers.emplace_back(k, v.is_string() ? v.get<std::string>() : v.dump());
    const std::string d = j.value("delivery", "whole");
    // A delivery word other than these three falls through to Whole without an error, so a
    // misspelt one behaves like an ordinary reply.
    r.delivery = d == "stall"     ? FakeAnaf::Reply::Delivery::Stall
                 : d == "trickle" ? FakeAnaf::Reply::Delivery::Trickle
                 : d == "hold"    ? FakeAnaf::Reply::Delivery::Hold
                                  : FakeAnaf::Reply::Delivery::Whole;
    r.gap = std::chrono::milliseconds(j.value("gapMs", 50));
    // The default depends on the delivery: "hold" alone gives true, the others give false. An
    // explicit "perform" overrides both.
    r.perform = j.value("perform", d == "hold");
    // "huge" replaces the whole reply built so far, so status, body, headers and delivery from the
    // same request are dropped; only the endpoint and "times" still count.
    if (j.value("huge", false)) r = FakeAnaf::Reply::huge();
    fake.push(kEndpoints.at(j.value("endpoint", "any")), r, j.value("times", 1));
    reply(res, {{"ok", true}});
  });
  // Both required fields must be JSON strings, since get() throws on another type and httplib
  // turns that into status 500.
  control.Post("/received", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded() || !j.contains("cif") || !j.contains("xml")) return reply(res, {{"error", "cif, xml"}}, 400);
    std::optional<std::string> det;
    // A null or a number counts as absent. The optional keeps "not given" apart from an empty
    // string, which is passed on as given.
    if (j.contains("detalii") && j["detalii"].is_string()) det = j["detalii"].get<std::string>();
    reply(res, {{"id", fake.add_received(j["cif"].get<std::string>(), j["xml"].get<std::string>(), det)}});
  });
  // The index is text here: "5001" is accepted, while the number 5001 makes get() throw. Without
  // "errors" an empty list is passed.
  control.Post("/state", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded() || !j.contains("index") || !j.contains("stare")) return reply(res, {{"error", "index, stare"}}, 400);
    std::vector<std::string> errors;
    if (j.contains("errors"))
      for (auto& e : j["errors"]) errors.push_back(e.get<std::string>());
    fake.set_state(j["index"].get<std::string>(), j["stare"].get<std::string>(), errors);
    reply(res, {{"ok", true}});
  });
  control.Post("/message", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded() || !j.contains("cif") || !j.contains("tip")) return reply(res, {{"error", "cif, tip"}}, 400);
    // Reads an optional field; a missing key and a value that is not a string both give nullopt,
    // so neither fails the request.
    auto opt = [&](const char* k) -> std::optional<std::string> {
      if (j.contains(k) && j[k].is_string()) return j[k].get<std::string>();
      return std::nullopt;
    };
    const std::string cif = j["cif"].get<std::string>(), tip = j["tip"].get<std::string>();
    // A zipBase64 string takes precedence and "entries" is then not looked at. Text that cannot be
    // decoded is refused with 400 before anything is added to the fake.
    if (auto b64 = opt("zipBase64")) {
      auto bytes = tavorin::support::base64_decode(*b64);
      if (!bytes) return reply(res, {{"error", "zipBase64"}}, 400);
      return reply(res, {{"id", fake.add_raw_message(cif, tip, *bytes, opt("idSolicitare"), opt("detalii"))}});
    }
    std::vector<std::pair<std::string, std::string>> entries;
    // Entries keep the order of the array, and a missing name or text becomes an empty string.
    // Without the array the message is added with no entries.
    if (j.contains("entries") && j["entries"].is_array())
      for (auto& e : j["entries"]) entries.emplace_back(e.value("name", ""), e.value("text", ""));
    reply(res, {{"id", fake.add_message(cif, tip, entries, opt("idSolicitare"), opt("detalii"))}});
  });
  control.Post("/refresh-token", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded() || !j.contains("token") || !j["token"].is_string()) return reply(res, {{"error", "token"}}, 400);
    fake.accept_refresh_token(j["token"].get<std::string>());
    reply(res, {{"ok", true}});
  });
  control.Post("/duplicates", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    // Malformed JSON and a missing field both become "", which the next check refuses like an
    // unknown word. After that check only two values remain, so testing one of them is enough to
    // choose.
    const std::string form = j.is_discarded() ? "" : j.value("form", "");
    if (form != "refuse" && form != "reject-later") return reply(res, {{"error", "form"}}, 400);
    fake.set_duplicates(form == "refuse" ? FakeAnaf::Duplicates::RefuseAtOnce : FakeAnaf::Duplicates::RejectLater);
    reply(res, {{"ok", true}});
  });
  control.Post("/limits", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded()) return reply(res, {{"error", "json"}}, 400);
    // A field left out is set to its default, not left as it was: {"status": 5} also sets
    // downloads back to 10. Send both to keep an earlier value.
    fake.set_daily_limits(j.value("status", 100), j.value("downloads", 10));
    reply(res, {{"ok", true}});
  });
  control.Get("/counts", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string index = req.has_param("index") ? req.get_param_value("index") : "";
    const std::string message = req.has_param("message") ? req.get_param_value("message") : "";
    reply(res, {{"statusQueries", fake.status_queries(index)}, {"downloads", fake.downloads(message)}});
  });
  // The location comes back as a JSON field instead of a redirect, so the test decides when to
  // follow it.
  control.Post("/authorize", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded() || !j.contains("url")) return reply(res, {{"error", "url"}}, 400);
    reply(res, {{"location", fake.authorize_location(j["url"].get<std::string>())}});
  });
  control.Post("/expire-tokens", [&](const httplib::Request&, httplib::Response& res) {
    fake.expire_access_tokens();
    reply(res, {{"ok", true}});
  });
  control.Post("/release", [&](const httplib::Request&, httplib::Response& res) {
    fake.release();
    reply(res, {{"ok", true}});
  });
  control.Post("/clear", [&](const httplib::Request&, httplib::Response& res) {
    fake.clear_replies();
    reply(res, {{"ok", true}});
  });
  control.Get("/requests", [&](const httplib::Request&, httplib::Response& res) {
    Json out = Json::array();
    for (const auto& r : fake.requests()) {
      Json p = Json::object();
      // A parameter name that occurs more than once keeps its last value, because each assignment
      // overwrites the one before.
      for (const auto& [k, v] : r.params) p[k] = v;
      // Only the word before the first space of the Authorization header is reported: "Bearer abc"
      // gives "Bearer". A value without a space is kept whole, and an empty one stays empty.
      out.push_back({{"method", r.method}, {"path", r.path}, {"query", r.query}, {"params", p},
                     {"authorization", r.authorization.empty() ? "" : r.authorization.substr(0, r.authorization.find(' '))}});
    }
    reply(res, out);
  });
  control.Get("/uploads", [&](const httplib::Request&, httplib::Response& res) {
    Json out = Json::array();
    for (const auto& u : fake.uploads())
      out.push_back({{"index", u.index}, {"downloadId", u.download_id}, {"cif", u.cif},
                     {"invoiceNumber", u.invoice_number}, {"issueDate", u.issue_date}, {"testMode", u.test_mode}});
    reply(res, out);
  });
  control.Get("/upload-counts", [&](const httplib::Request&, httplib::Response& res) {
    Json out = Json::object();
    // Counted from the request log by the end of the path, so whatever stands before /FCTEL does
    // not matter. With no such request the key "requests" is absent, not 0, while "perInvoice" is
    // present even when empty.
    for (const auto& r : fake.requests())
      if (r.path.ends_with("/FCTEL/rest/upload")) out["requests"] = out.value("requests", 0) + 1;
    Json per = Json::object();
    // Uploads that share an invoice number write to the same key, so each number appears once with
    // its count.
    for (const auto& u : fake.uploads()) per[u.invoice_number] = fake.upload_count(u.invoice_number);
    out["perInvoice"] = per;
    reply(res, out);
  });
  // Lenient list reader for the e-Transport routes: a missing key or a value that is not an array
  // gives an empty list, and elements that are not strings are skipped, so ["ok", 3, "nok"] gives
  // "ok" and "nok".
  auto strings = [](const Json& j, const char* key) {
    std::vector<std::string> out;
    if (j.contains(key) && j[key].is_array())
      for (auto& e : j[key])
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
  };
  control.Post("/et/states", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded() || !j.contains("index") || !j["index"].is_string()) return reply(res, {{"error", "index"}}, 400);
    // Unlike /state, neither list is required here, so an index alone sends two empty lists to the
    // fake.
    fake.set_et_states(j["index"].get<std::string>(), strings(j, "stari"), strings(j, "errors"));
    reply(res, {{"ok", true}});
  });
  control.Post("/et/default-states", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded()) return reply(res, {{"error", "json"}}, 400);
    fake.set_et_default_states(strings(j, "stari"));
    reply(res, {{"ok", true}});
  });
  control.Post("/et/list", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded()) return reply(res, {{"error", "json"}}, 400);
    // Both switches default to true, so an empty POST turns both on, and naming one of them resets
    // the other.
    fake.set_et_list(j.value("showsUploads", true), j.value("echoesReferences", true));
    reply(res, {{"ok", true}});
  });
  control.Post("/et/limits", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded()) return reply(res, {{"error", "json"}}, 400);
    // As with /limits, an omitted field goes back to its default, here 100 or 1000.
    fake.set_et_limits(j.value("status", 100), j.value("lists", 1000));
    reply(res, {{"ok", true}});
  });
  control.Get("/et/uploads", [&](const httplib::Request&, httplib::Response& res) {
    Json list = Json::array();
    for (const auto& u : fake.et_uploads())
      list.push_back({{"index", u.index}, {"uit", u.uit}, {"refDeclarant", u.ref_declarant}, {"tipOp", u.tip_op},
                      {"nrVeh", u.nr_veh}, {"dataTransport", u.data_transport}, {"testMode", u.test_mode}});
    // The request total comes from a counter of its own and need not equal the length of the list.
    reply(res, {{"requests", fake.et_upload_requests()}, {"uploads", list}});
  });
  control.Get("/revoked", [&](const httplib::Request&, httplib::Response& res) { reply(res, fake.revoked()); });

  // Binding comes before listening because the port, chosen by the system, has to be known for the
  // line printed below. The socket already queues connections, so a client that reads that line
  // may connect at once.
  const int port = control.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::cerr << "tavorin_fake_anaf: no control port\n";
    return 1;
  }
  Json hello = {{"base", fake.base()}, {"control", "http://127.0.0.1:" + std::to_string(port)}, {"caFile", fake.ca_file()},
                {"domain", fake.base().substr(8)}};
  // endl also flushes. Into a pipe the line would otherwise stay in the buffer while the server
  // runs, and the waiting test would never see it.
  std::cout << hello.dump() << std::endl;
  // SIGTERM and SIGINT end the control server (its stop only shuts and
  // closes a socket), so the fake stops and removes its temporary folder.
  g_control = &control;
  // Installed after the global pointer is set, so a signal handled from here on finds the server
  // to stop.
  std::signal(SIGTERM, on_stop);
  std::signal(SIGINT, on_stop);
  // Blocks until on_stop() ends it; returning from main then runs the destructors, which a plain
  // kill by signal would skip.
  control.listen_after_bind();
  return 0;
}
