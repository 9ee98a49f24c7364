#include "fakes/anaf_fake.h"

#include <openssl/sha.h>
#include <pugixml.hpp>
#include <stdlib.h>
#include <zip.h>

#include <cstring>
#include <ctime>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "anaf/client.h"
#include "anaf/http.h"
#include "anaf/pinning.h"
#include "fakes/test_tls.h"
#include "support/base64.h"
#include "support/clock.h"

namespace tavorin::fakes {

using Json = nlohmann::ordered_json;
using E = FakeAnaf::Endpoint;

// ---- waits ----------------------------------------------------------------------

WaitRecorder::WaitRecorder(VirtualClock* clock) {
  // The hook captures this, so the recorder has to outlive every wait made while it is installed.
  // The destructor clears the hook for that reason.
  anaf::set_wait_hook([this, clock](std::chrono::seconds s) {
    {
      // The lock covers just the list. It is dropped before the clock moves, so whatever advance()
      // sets off runs without mu_ held.
      std::lock_guard lk(mu_);
      waits_.push_back(static_cast<int>(s.count()));
    }
    if (clock) clock->advance(s);
  });
}
// An empty hook replaces the recorder's own. A later recorder's hook would be cleared too, so
// lifetimes of two recorders should not overlap.
WaitRecorder::~WaitRecorder() { anaf::set_wait_hook({}); }
std::vector<int> WaitRecorder::waits() {
  std::lock_guard lk(mu_);
  return waits_;
}

// ---- replies ----------------------------------------------------------------------

using Reply = FakeAnaf::Reply;

// The header value is passed on verbatim, so a test can send seconds, a date or nonsense. With
// nullopt the 429 carries no Retry-After at all.
Reply Reply::too_many(std::optional<std::string> retry_after) {
  Reply r = json(429, R"({"eroare":"Limita de apeluri depasita"})");
  if (retry_after) r.headers.emplace_back("Retry-After", *retry_after);
  return r;
}
Reply Reply::server_error(int status) {
  Reply r;
  r.status = status;
  r.body = "<html><body><h1>" + std::to_string(status) + "</h1>Service error</body></html>";
  r.content_type = "text/html";
  return r;
}
Reply Reply::unauthorized() { return json(401, R"({"error":"invalid_token","error_description":"expired"})"); }
// Leaves perform alone, so the request has no effect on the stored state. route() keeps the client
// waiting until release() or shutdown and then answers 503.
Reply Reply::stall() {
  Reply r;
  r.delivery = Delivery::Stall;
  return r;
}
// Sets perform, so the request takes full effect first and just its answer is withheld. A test can
// thus look at the fake's state while the client still doesn't know the outcome.
Reply Reply::hold() {
  Reply r;
  r.delivery = Delivery::Hold;
  r.perform = true;
  return r;
}
// One byte goes out per gap. A 10-byte body with a gap of 200 ms takes at least 2 seconds, which
// separates an idle timeout from a total one.
Reply Reply::trickle(std::string body, std::chrono::milliseconds gap) {
  Reply r;
  r.body = std::move(body);
  r.delivery = Delivery::Trickle;
  r.gap = gap;
  return r;
}
// The status stays at Reply's default, so what tells this page from a real answer is its content
// type and body.
Reply Reply::html() {
  Reply r;
  r.body = "<!DOCTYPE html><html><head><title>Mentenanta</title></head><body>Sistemul este in mentenanta</body></html>";
  r.content_type = "text/html";
  return r;
}
// The text breaks off inside the index_incarcare value, after a success status. A reader that
// scans for attributes without parsing the whole document would take 38 for a real index.
Reply Reply::malformed_xml() {
  return xml(200, R"(<?xml version="1.0" encoding="UTF-8"?><header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" ExecutionStatus="0" index_incarcare="38)");
}
Reply Reply::malformed_json() { return json(200, R"({"mesaje":[{"id":)"); }
// Written as raw text because a Json object can't hold the same key twice. A parser that keeps the
// first "mesaje" sees no messages, one that keeps the last sees one.
Reply Reply::duplicate_keys() {
  return json(200, R"({"mesaje":[],"mesaje":[{"data_creare":"202612151000","cif":"1","id":"9","tip":"FACTURA PRIMITA"}],"numar_total_pagini":1})");
}
Reply Reply::huge(std::size_t bytes) {
  Reply r;
  r.body.assign(bytes, 'x');
  // The body opens with the two letters a zip file starts with, so a check of the first bytes
  // passes and the size is what the client has to deal with. The result is never shorter than 2
  // bytes, even for a request of 0 or 1.
  r.body.replace(0, 2, "PK");
  r.content_type = "application/octet-stream";
  return r;
}
Reply Reply::json(int status, std::string body) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}
Reply Reply::xml(int status, std::string body) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  r.content_type = "application/xml";
  return r;
}

// ---- helpers ------------------------------------------------------------------------

namespace {

// The service writes its stamps in Romania's time, whatever the zone of the
// machine that reads them.
std::string romania_stamp(std::int64_t ms, bool with_seconds) {
  // The result has 12 characters, or 14 with seconds: 15 December 2026, 10:00 gives 202612151000.
  // Zero padding keeps the width fixed, and callers rely on it when they cut a stamp to 12.
  const LocalDateTime l = to_local(Clock::time_point(std::chrono::milliseconds(ms)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d", l.year, l.month, l.day, l.hour, l.minute);
  std::string out = buf;
  if (with_seconds) {
    std::snprintf(buf, sizeof buf, "%02d", l.second);
    out += buf;
  }
  return out;
}

std::string data_creare(std::int64_t ms) { return romania_stamp(ms, false); }

// Needed wherever text from a request or a test goes into an attribute. The XML here is put
// together as strings, so a bare quote would end the value early.
std::string xml_attr(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Turns a PKCE verifier into its S256 challenge, that is base64url of the SHA-256 without padding.
// The 32-byte digest gives 44 base64 characters ending in one '=', so 43 remain. oauth_token()
// compares this with the challenge stored by oauth_authorize().
std::string s256(const std::string& verifier) {
  unsigned char md[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), md);
  std::string b = support::base64_encode(std::string_view(reinterpret_cast<const char*>(md), sizeof md));
  for (auto& c : b) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  while (!b.empty() && b.back() == '=') b.pop_back();
  return b;
}

// A missing parameter and an empty one look the same to callers, which treat both as not given.
std::string param(const httplib::Request& req, const char* name) {
  return req.has_param(name) ? req.get_param_value(name) : std::string();
}

// The form pairs of an urlencoded body.
std::map<std::string, std::string> form(const std::string& body) {
  std::map<std::string, std::string> out;
  httplib::Params ps;
  httplib::detail::parse_query_text(body, ps);
  // emplace keeps the first value when a key is repeated; later ones are dropped.
  for (auto& [k, v] : ps) out.emplace(k, v);
  return out;
}

// The document of an upload: the body itself, or the one part of a multipart body.
std::string document_of(const httplib::Request& req) {
  // A multipart request with no file parts falls through to the raw body.
  if (req.is_multipart_form_data() && !req.files.empty()) return req.files.begin()->second.content;
  return req.body;
}

// The numeric form of a fiscal code the fake files and lists by.
std::string numeric_cif(const std::string& cif) {
  // Drops everything but ASCII digits, so "RO 12345678" becomes "12345678". Text without digits
  // gives an empty string.
  std::string out;
  for (char c : cif)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

bool all_digits(const std::string& s) {
  // An empty string is refused, so callers need no separate check for it. Unlike numeric_cif()
  // this doesn't repair the input: "RO123" fails.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string not_a_number(const std::string& cif) { return "CIF introdus= " + cif + " nu este un numar"; }

// The issuer's code in a UBL invoice (its VAT or legal registration), digits only.
std::string issuer_cif(const std::string& xml) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) return {};
  // Names are matched with their prefixes as written, since pugixml doesn't resolve namespaces. An
  // invoice using other prefixes yields no code. A missing element gives a null node, on which
  // further child() calls are harmless.
  const auto party = doc.document_element().child("cac:AccountingSupplierParty").child("cac:Party");
  for (const char* path : {"cac:PartyTaxScheme", "cac:PartyLegalEntity"}) {
    // The tax registration is tried first and the legal entity second; a code without digits
    // counts as absent.
    const std::string code = numeric_cif(party.child(path).child("cbc:CompanyID").text().as_string());
    if (!code.empty()) return code;
  }
  return {};
}

// Returns nullptr for an empty or unknown letter. The paged list refuses an unknown letter before
// it gets to list_json(), where nullptr means no filtering.
const char* filtru_tip(const std::string& f) {
  if (f == "P") return "FACTURA PRIMITA";
  if (f == "T") return "FACTURA TRIMISA";
  if (f == "E") return "ERORI FACTURA";
  if (f == "R") return "MESAJ CUMPARATOR";
  return nullptr;
}

}  // namespace

// Builds the archive in memory with libzip and returns its bytes, throwing if a step of the build
// fails. If the finished buffer can't be opened or measured afterwards, the result is an empty
// string.
std::string FakeAnaf::zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!src) throw std::runtime_error("zip source");
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  if (!za) {
    // A failed open leaves the source with the caller, who has to free it. After a successful open
    // the archive owns it.
    zip_source_free(src);
    throw std::runtime_error("zip open");
  }
  // Takes a second reference. zip_close() gives up the archive's own one, and without this the
  // buffer would be gone before the bytes are read back below.
  zip_source_keep(src);
  for (const auto& [name, data] : entries) {
    // The 0 means libzip doesn't take over the data, and it doesn't copy it either. It reads the
    // bytes in zip_close(), so entries must stay unchanged until then.
    zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
    // With the overwrite flag a repeated name replaces the earlier entry instead of failing, so
    // the last one wins.
    if (!s || zip_file_add(za, name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      // zip_file_add() takes the entry source over when it succeeds. On failure it is still ours,
      // so it is freed here, followed by the archive and the kept reference.
      if (s) zip_source_free(s);
      zip_discard(za);
      zip_source_free(src);
      throw std::runtime_error("zip add");
    }
  }
  // The archive is written at this point. A failed close leaves the handle open, hence the discard
  // before the source is freed.
  if (zip_close(za) < 0) {
    zip_discard(za);
    zip_source_free(src);
    throw std::runtime_error("zip close");
  }
  std::string out;
  zip_stat_t st;
  if (zip_source_open(src) == 0) {
    if (zip_source_stat(src, &st) == 0) {
      out.resize(st.size);
      zip_int64_t n = zip_source_read(src, out.data(), st.size);
      // A read error returns a negative count, which becomes an empty string, and a short read
      // trims the result to what arrived.
      out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    zip_source_close(src);
  }
  zip_source_free(src);
  return out;
}

std::string FakeAnaf::error_xml(const std::string& index, const std::vector<std::string>& messages) {
  // Has the form of the document that efactura() packs into the download of an upload in state
  // "nok". No messages give a header without Error elements.
  std::string x = R"(<?xml version="1.0" encoding="UTF-8"?><header xmlns="mfp:anaf:dgti:efactura:mesajEroriFactuta:v1" Index_incarcare=")" +
                  xml_attr(index) + R"(" Cif_emitent="0">)";
  for (const auto& m : messages) x += R"(<Error errorMessage=")" + xml_attr(m) + R"("/>)";
  return x + "</header>";
}

// ---- the server -------------------------------------------------------------------

FakeAnaf::FakeAnaf(std::filesystem::path dir) : dir_(std::move(dir)) {
  // Without a folder from the caller the fake makes its own and marks it for removal in the
  // destructor. A folder passed in is left in place.
  if (dir_.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavorin-fake-anaf-XXXXXX").string();
    // mkdtemp() overwrites the X's in its argument, so it needs a writable string, which
    // afterwards holds the real name.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("fake ANAF: no temporary folder");
    dir_ = tmpl;
    own_dir_ = true;
  }
  // The certificate is put in dir_, where ca_file() points clients to it as cert.pem.
  const auto cert = make_self_signed_cert(dir_);
  server_ = std::make_unique<httplib::SSLServer>(cert.cert_pem.c_str(), cert.key_pem.c_str());
  if (!server_->is_valid()) throw std::runtime_error("fake ANAF: TLS server");
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    const std::string& p = req.path;
    auto ends = [&](const char* s) { return p.size() >= std::strlen(s) && p.compare(p.size() - std::strlen(s), std::string::npos, s) == 0; };
    // The e-Factura calls exist under /prod and /test with the same endings. The prefix is looked
    // at again in normal() to choose the mode.
    const bool api = p.starts_with("/prod/FCTEL/rest/") || p.starts_with("/test/FCTEL/rest/");
    // A path that matches nothing below keeps Any, which route() answers with 404.
    Endpoint e = Endpoint::Any;
    if (p == "/anaf-oauth2/v1/authorize") e = E::Authorize;
    else if (p == "/anaf-oauth2/v1/token") e = E::Token;
    else if (p == "/anaf-oauth2/v1/revoke") e = E::Revoke;
    else if (p == "/SPVWS2/rest/listaMesaje") e = E::SpvList;
    else if (p == "/decont/ws/v1/info" || p == "/test/decont/ws/v1/info") e = E::Etva;
    else if (api && ends("/upload")) e = E::Upload;
    else if (api && ends("/stareMesaj")) e = E::Status;
    else if (api && ends("/listaMesajePaginatieFactura")) e = E::ListPaged;
    else if (api && ends("/listaMesajeFactura")) e = E::ListRecent;
    else if (api && ends("/descarcare")) e = E::Download;
    else if (p.starts_with("/prod/ETRANSPORT/ws/v1/") || p.starts_with("/test/ETRANSPORT/ws/v1/")) {
      // "/prod/" and "/test/" have the same length, so one offset strips either prefix.
      // etransport() relies on this too.
      const std::string rest = p.substr(std::strlen("/prod/ETRANSPORT/ws/v1/"));
      if (rest.starts_with("upload/ETRANSP/")) e = E::EtUpload;
      else if (rest.starts_with("stareMesaj/")) e = E::EtStatus;
      else if (rest.starts_with("lista/")) e = E::EtList;
    }
    route(e, req, res);
  };
  // Without it a reply written in two pieces waits for the client's delayed ACK (about 40 ms).
  server_->set_tcp_nodelay(true);
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  // The port is bound before the thread starts, so base() and apply_env() are usable as soon as
  // the constructor returns. The system picks a free port, so several fakes can run side by side.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fake ANAF: no port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop before the server runs would be lost and the join would hang.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeAnaf::~FakeAnaf() {
  {
    // Set under the lock so that a handler about to wait can't miss it. Handlers parked by a stall
    // or hold wake on stopping_; if they didn't, stopping the server and joining the thread would
    // wait for them.
    std::lock_guard lk(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
  // Comes after the join, when the server no longer uses the folder. The error_code overload keeps
  // a failed removal from throwing out of a destructor.
  if (own_dir_) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string FakeAnaf::base() const { return "https://127.0.0.1:" + std::to_string(port_); }
std::string FakeAnaf::ca_file() const { return (dir_ / "cert.pem").string(); }

// Changes the environment of the whole process and overwrites earlier values, so with two fakes
// the last call wins. It has to run before the code under test reads these variables. The
// destructor doesn't restore them.
void FakeAnaf::apply_env() const {
  const std::string b = base();
  ::setenv("TAVORIN_ANAF_API_ROOT", b.c_str(), 1);
  ::setenv("TAVORIN_ANAF_OAUTH_ROOT", b.c_str(), 1);
  ::setenv("TAVORIN_ANAF_SPVWS_ROOT", b.c_str(), 1);
  ::setenv("TAVORIN_ANAF_CA_FILE", ca_file().c_str(), 1);
  ::setenv("TAVORIN_ANAF_DOMAIN", ("127.0.0.1:" + std::to_string(port_)).c_str(), 1);
  ::setenv("TAVORIN_ANAF_ETVA_BASE", b.c_str(), 1);
  ::setenv("TAVORIN_ANAF_ETVA_TEST_BASE", (b + "/test").c_str(), 1);
}

void FakeAnaf::set_etva_entries(std::vector<std::pair<std::string, std::string>> entries) {
  std::lock_guard lk(mu_);
  // Once set, the list replaces the generated return in every later e-TVA answer. An empty list
  // counts as set.
  etva_entries_ = std::move(entries);
}

// Gives an archive whose directory and headers are intact but whose single entry can't be unpacked
// correctly. The failure thus shows up on reading the entry and not on opening the archive.
std::string FakeAnaf::corrupt_entry_zip() {
  // A text that deflates well, so the stored data holds bytes to spoil.
  std::string body = "{\"CIF\":\"12345678\",\"RD9_TVA\":\"";
  body.append(4096, '7');
  body += "\"}";
  std::string z = zip({{"decont.json", body}});
  // The entry's data starts after its local header (30 bytes, the name, the extra field).
  const auto name_len = static_cast<unsigned char>(z[26]) | (static_cast<unsigned char>(z[27]) << 8);
  const auto extra_len = static_cast<unsigned char>(z[28]) | (static_cast<unsigned char>(z[29]) << 8);
  const std::size_t data = 30 + name_len + extra_len;
  // Alters ten bytes, starting two bytes into the data. XOR with a non-zero value changes every
  // byte it touches, whatever was there.
  for (std::size_t i = data + 2; i < data + 12 && i < z.size(); ++i) z[i] = static_cast<char>(z[i] ^ 0x5A);
  return z;
}

void FakeAnaf::etva(const httplib::Request& req, httplib::Response& res) {
  if (!bearer_ok(req)) {
    res.status = 401;
    res.set_content(R"({"error":"invalid_token"})", "application/json");
    return;
  }
  const std::string cui = param(req, "cui"), an = param(req, "an"), luna = param(req, "luna");
  // All three parameters have to be present, but their values aren't checked. They go straight
  // into the JSON and the entry names.
  if (cui.empty() || an.empty() || luna.empty()) {
    res.status = 400;
    res.set_content(R"({"eroare":"Parametrii cui, an si luna sunt obligatorii"})", "application/json");
    return;
  }
  std::vector<std::pair<std::string, std::string>> entries;
  if (etva_entries_) {
    entries = *etva_entries_;
  } else {
    Json decont = Json::object();
    decont["CIF"] = cui;
    decont["AN"] = an;
    decont["LUNA"] = luna;
    decont["RD9_VAL"] = "142857";
    decont["RD9_TVA"] = "30000";
    decont["RD24_VAL"] = "50000";
    decont["RD24_TVA"] = "10500";
    // A second JSON entry in a subfolder and a signature entry go with the return, so a reader has
    // to pick the right entry by name and not just take the only one.
    Json detalii = Json::object();
    detalii["CIF"] = cui;
    detalii["facturi_emise"] = 3;
    detalii["facturi_primite"] = 2;
    // cui 123, luna 3 and an 2026 give decont_123_3_2026.json. The signature string needs its
    // explicit length of 14 (4 bytes plus 10 letters) because it contains a zero byte. Its literal
    // is split so that the "f" isn't read as one more hex digit of \x00.
    entries = {{"decont_" + cui + "_" + luna + "_" + an + ".json", decont.dump()},
               {"detalii/detalii_" + cui + ".json", detalii.dump()},
               {"semnatura.p7s", std::string("\x30\x82\x01\x00" "fake-pkcs7", 14)}};
  }
  res.status = 200;
  res.set_content(zip(entries), "application/zip");
}

// Queues the reply for the next requests to e, one copy per request and in order of pushing. Under
// Any it serves the next request to any known endpoint whose own queue is empty. A count of zero
// or less adds nothing.
void FakeAnaf::push(Endpoint e, Reply r, int times) {
  std::lock_guard lk(mu_);
  for (int i = 0; i < times; ++i) replies_[e].push_back(r);
}
// Drops replies still queued. Requests already held or stalled go on waiting for release().
void FakeAnaf::clear_replies() {
  std::lock_guard lk(mu_);
  replies_.clear();
}
// Frees every request waiting at this moment. Since a waiter compares the counter with the value
// it saw on arrival, a release made before a request arrives doesn't let that one through.
void FakeAnaf::release() {
  {
    std::lock_guard lk(mu_);
    ++release_gen_;
  }
  cv_.notify_all();
}

// Until a client is set, oauth_token() accepts any non-empty client id with any secret.
void FakeAnaf::set_client(std::string id, std::string secret) {
  std::lock_guard lk(mu_);
  client_ = std::make_pair(std::move(id), std::move(secret));
}
// Changes just the number reported in token replies. The fake doesn't time tokens out, so use
// expire_access_tokens() to make them fail.
void FakeAnaf::set_expires_in(std::int64_t secs) {
  std::lock_guard lk(mu_);
  expires_in_ = secs;
}
// Rejects the access tokens known so far, both issued here and accepted by bearer_ok(). Refresh
// tokens keep working, and a token issued later is valid, so a client can recover by refreshing.
void FakeAnaf::expire_access_tokens() {
  std::lock_guard lk(mu_);
  rejected_.insert(access_tokens_.begin(), access_tokens_.end());
}
void FakeAnaf::reject_token(const std::string& t) {
  std::lock_guard lk(mu_);
  rejected_.insert(t);
}
std::vector<std::string> FakeAnaf::revoked() {
  std::lock_guard lk(mu_);
  return {revoked_.begin(), revoked_.end()};
}
int FakeAnaf::token_requests() {
  std::lock_guard lk(mu_);
  return token_requests_;
}
std::string FakeAnaf::last_access_token() {
  std::lock_guard lk(mu_);
  return last_access_;
}
std::string FakeAnaf::last_refresh_token() {
  std::lock_guard lk(mu_);
  return last_refresh_;
}

// Plays the part of the browser: sends the authorization URL to the fake and returns the redirect
// address, or an empty string on any failure. It must be called without mu_ held, as the request
// comes back to this server and route() locks it.
std::string FakeAnaf::authorize_location(const std::string& url) {
  std::string err;
  auto http = anaf::build_pinned_client(std::chrono::seconds(10), &err);
  if (!http) return {};
  // Starts from the options of the real pinned client, then swaps in the fake's certificate and
  // turns pinning off, since a self-signed certificate can't match real pins.
  anaf::HttpOptions opt = http->options();
  opt.ca_file = ca_file();
  auto pinned = anaf::HttpClient::build(opt, std::make_shared<const anaf::PinningVerifier>(anaf::PinMode::Off, std::vector<std::string>{}), &err);
  if (!pinned) return {};
  auto out = pinned->send({"GET", url, {}, {}});
  if (!out.ok()) return {};
  return out.response->header("location").value_or("");
}

// The errors are used when a "nok" upload is downloaded. An empty stare leaves the upload on the
// default state, as state_of() treats it as not set.
void FakeAnaf::set_state(const std::string& index, std::string stare, std::vector<std::string> errors) {
  std::lock_guard lk(mu_);
  states_[index] = {std::move(stare), std::move(errors)};
}
void FakeAnaf::set_default_state(std::string stare) {
  std::lock_guard lk(mu_);
  default_state_ = std::move(stare);
}
void FakeAnaf::set_list_error(const std::string& cif, std::string eroare) {
  std::lock_guard lk(mu_);
  // Keyed by digits because the list calls accept nothing but digits: an error set for "RO123" is
  // found by a query for "123".
  list_errors_[numeric_cif(cif)] = std::move(eroare);
}
void FakeAnaf::set_duplicates(Duplicates d) {
  std::lock_guard lk(mu_);
  duplicates_ = d;
}
void FakeAnaf::set_daily_limits(int status_per_upload, int downloads_per_message) {
  std::lock_guard lk(mu_);
  status_limit_ = status_per_upload;
  download_limit_ = downloads_per_message;
}
// Counts status calls handled by efactura(), including those refused for the daily limit or an
// unknown index. Calls answered by a scripted reply that doesn't perform are not in it.
int FakeAnaf::status_queries(const std::string& index) {
  std::lock_guard lk(mu_);
  auto it = status_total_.find(index);
  return it == status_total_.end() ? 0 : it->second;
}
int FakeAnaf::downloads(const std::string& id) {
  std::lock_guard lk(mu_);
  auto it = download_total_.find(id);
  return it == download_total_.end() ? 0 : it->second;
}
// Lets a test start from a refresh token that this fake didn't issue. A token that was revoked
// stays refused.
void FakeAnaf::accept_refresh_token(const std::string& rt) {
  std::lock_guard lk(mu_);
  refresh_tokens_.insert(rt);
}
// Takes no lock, so the caller must hold mu_. An upload without a state of its own follows the
// default, which means that changing the default also moves uploads already made.
std::string FakeAnaf::state_of(const std::string& index) const {
  auto it = states_.find(index);
  return it == states_.end() || it->second.first.empty() ? default_state_ : it->second.first;
}
bool FakeAnaf::within_daily(std::map<std::pair<std::string, std::int64_t>, int>& counts, const std::string& key,
                            int limit) {
  // Days are counted in whole 86,400,000 ms steps from the Unix epoch, so the quota starts afresh
  // when the day number changes.
  const std::int64_t day = now_unix_millis() / 86'400'000;
  // Counts first and compares after, so refused calls are counted too. With a limit of 2, calls
  // one and two pass and the third is refused. A limit of 0 refuses everything.
  return ++counts[{key, day}] <= limit;
}
void FakeAnaf::set_page_size(int n) {
  std::lock_guard lk(mu_);
  // At least 1, because list_json() divides by it.
  page_size_ = n > 0 ? n : 1;
}

// Messages and uploads draw from the same counter, so a download id names one or the other and
// never both. Needs mu_ held.
std::string FakeAnaf::new_message_id() { return std::to_string(next_message_++); }

// m.cif decides whose list the message appears in, while listed_cif is the code shown in it. They
// start out equal, and add_received() changes the second.
std::string FakeAnaf::add_message(const std::string& cif, const std::string& tip,
                                  std::vector<std::pair<std::string, std::string>> entries,
                                  std::optional<std::string> id_solicitare, std::optional<std::string> detalii,
                                  std::optional<std::int64_t> created_ms) {
  std::lock_guard lk(mu_);
  Message m;
  m.id = new_message_id();
  m.tip = tip;
  m.cif = numeric_cif(cif);
  m.listed_cif = m.cif;
  m.created_ms = created_ms.value_or(now_unix_millis());
  m.data_creare = data_creare(m.created_ms);
  m.id_solicitare = std::move(id_solicitare);
  m.detalii = std::move(detalii);
  m.entries = std::move(entries);
  messages_.push_back(m);
  return m.id;
}

std::string FakeAnaf::add_raw_message(const std::string& cif, const std::string& tip, std::string archive,
                                      std::optional<std::string> id_solicitare, std::optional<std::string> detalii,
                                      std::optional<std::int64_t> created_ms) {
  // add_message() locks mu_ itself, and a std::mutex can't be locked twice by one thread, so the
  // lock here comes after it. A download then serves the archive bytes as given, which allows
  // broken ones.
  const std::string id = add_message(cif, tip, {}, std::move(id_solicitare), std::move(detalii), created_ms);
  std::lock_guard lk(mu_);
  for (auto& m : messages_)
    if (m.id == id) m.raw = std::move(archive);
  return id;
}

// Files the invoice under the buyer's code as a two-entry archive, named after an index from the
// same counter as uploads, so the two don't collide.
std::string FakeAnaf::add_received(const std::string& cif, const std::string& xml, std::optional<std::string> detalii,
                                   std::optional<std::int64_t> created_ms) {
  std::string id_sol;
  {
    std::lock_guard lk(mu_);
    id_sol = std::to_string(next_index_++);
  }
  const std::string id =
      add_message(cif, "FACTURA PRIMITA", {{id_sol + ".xml", xml}, {"semnatura_" + id_sol + ".xml", "<Signature/>"}},
                  id_sol, std::move(detalii), created_ms);
  // The list shows a received invoice under its issuer's code.
  if (const std::string issuer = issuer_cif(xml); !issuer.empty()) {
    std::lock_guard lk(mu_);
    for (auto& m : messages_)
      if (m.id == id) m.listed_cif = issuer;
  }
  return id;
}

// ---- e-Transport ----------------------------------------------------------------

namespace {

// A code of the service's form: 14 characters of its alphabet, then the last
// two digits of the sum of their codes.
std::string make_uit(std::int64_t n) {
  static const char* alphabet = "0123456789ACDEFHJKLMNPQRTUVWXY";
  std::string out;
  // The code depends on nothing but the number, so one upload index gives the same code in every
  // run.
  std::uint64_t x = static_cast<std::uint64_t>(n) * 2654435761u + 977;
  for (int i = 0; i < 14; ++i) {
    out.push_back(alphabet[x % 30]);
    // Dividing by 30 alone would bring x down to zero after some rounds and fill the tail with the
    // first letter. The added term, which grows with i, keeps it moving.
    x = x / 30 + static_cast<std::uint64_t>(i) * 7919;
  }
  int sum = 0;
  for (char c : out) sum += static_cast<unsigned char>(c);
  // Adding 100 and dropping the first digit keeps a leading zero: a sum of 905 gives 5, then 105,
  // then "05".
  const std::string digits = std::to_string(sum % 100 + 100);
  return out + digits.substr(1);
}

std::string et_stamp(std::int64_t ms) { return romania_stamp(ms, true); }

// Refusals by the e-Transport calls go out with HTTP 200, so a client has to look at
// ExecutionStatus and not at the HTTP status.
Json et_errors(const std::string& message) {
  Json j = Json::object();
  Json list = Json::array();
  list.push_back(Json{{"errorMessage", message}});
  j["Errors"] = list;
  j["ExecutionStatus"] = 1;
  j["trace_id"] = "fake-trace";
  return j;
}

}  // namespace

void FakeAnaf::set_et_states(const std::string& index, std::vector<std::string> stari, std::vector<std::string> errors) {
  std::lock_guard lk(mu_);
  et_states_[index] = {std::move(stari), std::move(errors)};
  // Restarts the sequence, even if the upload has been queried before.
  et_state_pos_[index] = 0;
}
// Uploads without states of their own follow this list. Their positions are kept, so an upload
// already queried goes on from where it was.
void FakeAnaf::set_et_default_states(std::vector<std::string> stari) {
  std::lock_guard lk(mu_);
  et_default_states_ = std::move(stari);
}
void FakeAnaf::set_et_list(bool shows_uploads, bool echoes_references) {
  // The first flag can hide uploads from the list altogether; the second leaves them visible but
  // drops ref_decl, which a client may use to match them.
  std::lock_guard lk(mu_);
  et_list_shows_ = shows_uploads;
  et_list_refs_ = echoes_references;
}
void FakeAnaf::set_et_limits(int status_per_upload, int lists_per_day) {
  std::lock_guard lk(mu_);
  et_status_limit_ = status_per_upload;
  et_list_limit_ = lists_per_day;
}
std::vector<FakeAnaf::EtUpload> FakeAnaf::et_uploads() {
  std::lock_guard lk(mu_);
  return et_uploads_;
}
int FakeAnaf::et_upload_requests() {
  std::lock_guard lk(mu_);
  return et_upload_requests_;
}
int FakeAnaf::et_status_queries(const std::string& index) {
  std::lock_guard lk(mu_);
  auto it = et_status_total_.find(index);
  return it == et_status_total_.end() ? 0 : it->second;
}
// One total over all codes. Calls with a bad day count or code aren't included, those refused for
// the daily limit are.
int FakeAnaf::et_list_queries() {
  std::lock_guard lk(mu_);
  return et_list_queries_;
}

void FakeAnaf::etransport(Endpoint e, const httplib::Request& req, httplib::Response& res, bool test_mode) {
  if (!bearer_ok(req)) {
    res.status = 401;
    res.set_content(R"({"error":"invalid_token"})", "application/json");
    return;
  }
  auto reply = [&](const Json& j) {
    res.status = 200;
    res.set_content(j.dump(), "application/json");
  };
  const std::int64_t now = now_unix_millis();
  const std::string rest = req.path.substr(std::strlen("/prod/ETRANSPORT/ws/v1/"));
  std::vector<std::string> parts;
  // Splits on slashes, so "lista/7/123" gives lista, 7 and 123. The <= matters: a trailing slash
  // then yields one more empty part, and the part count below refuses the path.
  for (std::size_t at = 0; at <= rest.size();) {
    const auto slash = rest.find('/', at);
    parts.push_back(rest.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  switch (e) {
    case E::EtUpload: {
      // upload / ETRANSP / {cui} / 2
      if (parts.size() != 4 || parts[3] != "2") return reply(et_errors("Standard sau versiune necunoscuta"));
      const std::string cui = parts[2];
      if (!all_digits(cui)) return reply(et_errors(not_a_number(cui)));
      pugi::xml_document doc;
      if (!doc.load_buffer(req.body.data(), req.body.size()))
        return reply(et_errors("Fisierul transmis nu este valid. org.xml.sax.SAXParseException"));
      const auto root = doc.document_element();
      // Both the root name and the namespace text have to match exactly, so a document for another
      // version is refused before anything is stored.
      if (std::string(root.name()) != "eTransport" ||
          std::string(root.attribute("xmlns").as_string()) != "mfp:anaf:dgti:eTransport:declaratie:v2")
        return reply(et_errors("Fisierul transmis nu este o declaratie eTransport v2"));
      EtUpload u;
      // The index is taken after all checks, so refused declarations use up none and leave no
      // record.
      u.index = std::to_string(next_et_index_++);
      u.uit = make_uit(std::stoll(u.index));
      u.cui = cui;
      u.cod_declarant = root.attribute("codDeclarant").as_string();
      u.ref_declarant = root.attribute("refDeclarant").as_string();
      const auto n = root.child("notificare");
      u.tip_op = n.attribute("codTipOperatiune").as_string();
      u.nr_veh = n.child("dateTransport").attribute("nrVehicul").as_string();
      u.data_transport = n.child("dateTransport").attribute("dataTransport").as_string();
      u.xml = req.body;
      u.test_mode = test_mode;
      u.created_ms = now;
      et_uploads_.push_back(u);
      Json j = Json::object();
      // Cut to 12 characters, which leaves the seconds out; the list further down shows all 14.
      j["dateResponse"] = et_stamp(now).substr(0, 12);
      j["ExecutionStatus"] = 0;
      j["index_incarcare"] = std::stoll(u.index);
      j["UIT"] = u.uit;
      j["trace_id"] = "fake-trace-" + u.index;
      j["ref_declarant"] = u.ref_declarant;
      j["atentie"] = "Daca transportul nu incepe in ziua declarata, codul UIT trebuie folosit in termenul de valabilitate";
      return reply(j);
    }
    case E::EtStatus: {
      const std::string idx = parts.size() == 2 ? parts[1] : "";
      ++et_status_total_[idx];
      if (!within_daily(et_status_daily_, idx, et_status_limit_))
        return reply(et_errors("S-au facut deja " + std::to_string(et_status_limit_) +
                               " de interogari de stare pentru mesajul cu index_incarcare=" + idx + " in cursul zilei"));
      const EtUpload* u = nullptr;
      // The mode has to match as well: an index from /prod isn't found under /test. The pointer
      // stays valid because nothing adds uploads while mu_ is held.
      for (const auto& x : et_uploads_)
        if (x.index == idx && x.test_mode == test_mode) u = &x;
      if (!u) return reply(et_errors("Nu exista niciun mesaj cu index_incarcare=" + idx));
      std::vector<std::string> seq = et_default_states_;
      std::vector<std::string> errors;
      if (auto it = et_states_.find(idx); it != et_states_.end()) {
        seq = it->second.first;
        errors = it->second.second;
      }
      std::size_t& pos = et_state_pos_[idx];
      // Each query moves one step on and the last state repeats. With {"in prelucrare", "ok"} the
      // first query gets the former and all later ones "ok". The min covers a position left over
      // from a longer list, and an empty list means "ok".
      const std::string stare = seq.empty() ? "ok" : seq[std::min(pos, seq.size() - 1)];
      if (pos + 1 < seq.size()) ++pos;
      Json j = Json::object();
      j["stare"] = stare;
      j["dateResponse"] = et_stamp(now).substr(0, 12);
      j["ExecutionStatus"] = 0;
      if (stare == "nok") {
        Json list = Json::array();
        for (const auto& m : errors) list.push_back(Json{{"errorMessage", m}});
        j["Errors"] = list;
      }
      j["trace_id"] = "fake-trace";
      return reply(j);
    }
    case E::EtList: {
      // lista / {zile} / {cui}
      if (parts.size() != 3) return reply(et_errors("Parametri invalizi"));
      // Stays 0 when the text isn't a number, so the range check refuses that case too.
      int zile = 0;
      try {
        zile = std::stoi(parts[1]);
      } catch (...) {
      }
      if (zile < 1 || zile > 60) return reply(et_errors("Numarul de zile trebuie sa fie intre 1 si 60"));
      const std::string cui = parts[2];
      if (!all_digits(cui)) return reply(et_errors(not_a_number(cui)));
      ++et_list_queries_;
      if (!within_daily(et_list_daily_, cui, et_list_limit_))
        return reply(et_errors("S-au facut deja " + std::to_string(et_list_limit_) + " de interogari lista in cursul zilei"));
      Json mesaje = Json::array();
      if (et_list_shows_)
        for (const auto& u : et_uploads_) {
          // The LL makes the product 64-bit. At 60 days it is 5,184,000,000 ms, more than a 32-bit
          // int holds.
          if (u.cui != cui || u.test_mode != test_mode || u.created_ms < now - zile * 86'400'000LL) continue;
          Json m = Json::object();
          m["uit"] = u.uit;
          m["cod_decl"] = u.cod_declarant;
          if (et_list_refs_ && !u.ref_declarant.empty()) m["ref_decl"] = u.ref_declarant;
          m["sursa"] = "WEB SERVICE";
          m["id_incarcare"] = u.index;
          m["data_creare"] = et_stamp(u.created_ms);
          m["tip_op"] = u.tip_op;
          m["data_transp"] = u.data_transport;
          m["nr_veh"] = u.nr_veh;
          mesaje.push_back(std::move(m));
        }
      // An empty result is reported as an error with its own text, not as an empty array, so
      // clients must not treat it as a failure.
      if (mesaje.empty()) return reply(et_errors("Nu exista mesaje in ultimele " + std::to_string(zile) + " zile"));
      Json j = Json::object();
      j["mesaje"] = mesaje;
      j["ExecutionStatus"] = 0;
      j["trace_id"] = "fake-trace";
      return reply(j);
    }
    default:
      res.status = 404;
      return;
  }
}

std::vector<FakeAnaf::Upload> FakeAnaf::uploads() {
  std::lock_guard lk(mu_);
  return uploads_;
}
// Counts upload requests by the invoice number in their XML. route() does so before it picks a
// reply, so attempts that got a scripted error are included, which is what shows repeated sending.
int FakeAnaf::upload_count(const std::string& n) {
  std::lock_guard lk(mu_);
  auto it = upload_counts_.find(n);
  return it == upload_counts_.end() ? 0 : it->second;
}
std::vector<FakeAnaf::Request> FakeAnaf::requests() {
  std::lock_guard lk(mu_);
  return requests_;
}
std::vector<FakeAnaf::Request> FakeAnaf::requests_to(Endpoint e) {
  std::lock_guard lk(mu_);
  std::vector<Request> out;
  // Pairs hold positions in requests_ and not pointers, which would go stale as the vector grows.
  for (const auto& [ep, i] : request_endpoints_)
    if (ep == e) out.push_back(requests_[i]);
  return out;
}

bool FakeAnaf::bearer_ok(const httplib::Request& req) {
  const std::string a = req.get_header_value("Authorization");
  // The scheme and its space take 7 characters, so a size of 7 means an empty token.
  if (!a.starts_with("Bearer ") || a.size() == 7) return false;
  const std::string t = a.substr(7);
  if (rejected_.count(t) || revoked_.count(t)) return false;
  // Any token not rejected or revoked is accepted, even one not issued here. It is remembered so
  // that expire_access_tokens() also covers it.
  access_tokens_.insert(t);
  return true;
}

// Numbers both tokens alike, so the third call gives fake-access-3 and fake-refresh-3. Access
// tokens issued before stay valid until they are rejected or revoked.
std::string FakeAnaf::issue_tokens() {
  ++token_seq_;
  last_access_ = "fake-access-" + std::to_string(token_seq_);
  last_refresh_ = "fake-refresh-" + std::to_string(token_seq_);
  access_tokens_.insert(last_access_);
  refresh_tokens_.insert(last_refresh_);
  Json j = Json::object();
  j["access_token"] = last_access_;
  j["token_type"] = "Bearer";
  j["refresh_token"] = last_refresh_;
  j["expires_in"] = expires_in_;
  j["scope"] = "";
  return j.dump();
}

// Logs the request, picks a scripted or normal answer and delivers it. mu_ is held throughout
// except during waits and trickled bodies, so requests are handled one at a time and their order
// in the log is the order in which they took effect.
void FakeAnaf::route(Endpoint e, const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lk(mu_);
  Request r{req.method, req.path, "", req.body, req.get_header_value("Authorization"),
            req.get_header_value("Content-Type"), {}};
  for (const auto& [k, v] : req.params) r.params.emplace(k, v);
  // Taken from the raw target, so the query is kept with its escapes as the client sent them.
  if (auto q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
  if (req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
    for (auto& [k, v] : form(req.body)) r.params.emplace(k, v);
  requests_.push_back(r);
  request_endpoints_.emplace_back(e, requests_.size() - 1);
  if (e == E::EtUpload) ++et_upload_requests_;
  if (e == E::Upload) {
    pugi::xml_document doc;
    const std::string d = document_of(req);
    if (doc.load_buffer(d.data(), d.size())) {
      // An XML document without an invoice number is counted under the empty string; a body that
      // isn't XML isn't counted.
      const auto id = doc.document_element().child("cbc:ID").text().as_string();
      ++upload_counts_[id];
    }
  }

  std::optional<Reply> scripted;
  // The endpoint's own queue goes first and the Any queue second. At most one reply is used up,
  // and requests to unknown paths use up none.
  for (Endpoint k : {e, Endpoint::Any}) {
    auto it = replies_.find(k);
    if (e != Endpoint::Any && it != replies_.end() && !it->second.empty()) {
      scripted = it->second.front();
      it->second.erase(it->second.begin());
      break;
    }
  }
  if (e == Endpoint::Any) {
    res.status = 404;
    res.set_content("<html><body>404 Not Found</body></html>", "text/html");
    return;
  }
  if (!scripted) return normal(e, req, res, lk);
  const Reply s = *scripted;
  // With perform the request changes the state as usual, but the client gets the scripted answer.
  // An upload can thus be stored while the client sees a 500, as when a reply is lost.
  if (s.perform) {
    httplib::Response scratch;
    normal(e, req, scratch, lk);
    if (s.delivery == Reply::Delivery::Hold) {
      // Waiting gives up mu_, so other requests and the test's own calls go through meanwhile. The
      // counter is read under the lock, so a release() can't slip in between the read and the
      // wait.
      const auto gen = release_gen_;
      cv_.wait(lk, [&] { return stopping_ || release_gen_ != gen; });
      res.status = scratch.status;
      res.body = scratch.body;
      res.headers = scratch.headers;
      return;
    }
  }
  switch (s.delivery) {
    case Reply::Delivery::Whole:
    case Reply::Delivery::Hold:
      res.status = s.status;
      for (const auto& [k, v] : s.headers) res.set_header(k, v);
      res.set_content(s.body, s.content_type);
      return;
    case Reply::Delivery::Stall: {
      const auto gen = release_gen_;
      cv_.wait(lk, [&] { return stopping_ || release_gen_ != gen; });
      // Reached after release() or at shutdown. The request itself has not been carried out unless
      // the reply also had perform set.
      res.status = 503;
      return;
    }
    case Reply::Delivery::Trickle:
      // The body is produced after this function has returned, so the lock must be given up here
      // and the callback takes it afresh.
      lk.unlock();
      res.status = s.status;
      for (const auto& [k, v] : s.headers) res.set_header(k, v);
      // Called repeatedly with the number of bytes sent so far. The reply is captured by value
      // because the local copy is gone by then.
      res.set_chunked_content_provider(s.content_type, [this, s](std::size_t offset, httplib::DataSink& sink) {
        std::unique_lock l(mu_);
        // Serves as the pause between bytes and ends early just for shutdown; release() doesn't
        // shorten it. Returning false breaks the transfer off, so the destructor doesn't wait for
        // a long body.
        if (cv_.wait_for(l, s.gap, [&] { return stopping_; })) return false;
        l.unlock();
        if (offset >= s.body.size()) {
          sink.done();
          return true;
        }
        return sink.write(s.body.data() + offset, 1);
      });
      return;
  }
}

// The unnamed lock parameter shows that the caller holds mu_. Everything called from here relies
// on it.
void FakeAnaf::normal(Endpoint e, const httplib::Request& req, httplib::Response& res, std::unique_lock<std::mutex>&) {
  switch (e) {
    case E::Authorize: return oauth_authorize(req, res);
    case E::Token: return oauth_token(req, res);
    case E::Revoke: {
      auto f = form(req.body);
      const std::string t = f.count("token") ? f["token"] : param(req, "token");
      // A revoked token is refused both as a bearer token and as a refresh token. The answer is
      // 200 whether or not the token was known.
      if (!t.empty()) revoked_.insert(t);
      res.status = 200;
      res.set_content("", "text/plain");
      return;
    }
    case E::EtUpload:
    case E::EtStatus:
    case E::EtList: return etransport(e, req, res, req.path.starts_with("/test/"));
    case E::Etva: return etva(req, res);
    default: return efactura(e, req, res, req.path.starts_with("/test/"));
  }
}

void FakeAnaf::oauth_authorize(const httplib::Request& req, httplib::Response& res) {
  const std::string client_id = param(req, "client_id"), redirect = param(req, "redirect_uri"),
                    challenge = param(req, "code_challenge");
  // Anything but a complete S256 request is refused with a page and no redirect, so
  // authorize_location() returns an empty string for it.
  if (param(req, "response_type") != "code" || client_id.empty() || redirect.empty() || challenge.empty() ||
      param(req, "code_challenge_method") != "S256") {
    res.status = 400;
    res.set_content("<html><body>Cerere de autorizare invalida</body></html>", "text/html");
    return;
  }
  const std::string code = "fake-code-" + std::to_string(codes_.size() + 1);
  // Kept so that oauth_token() can check that the exchange comes from the same client, with the
  // same redirect address and the matching verifier.
  codes_[code] = {client_id, redirect, challenge};
  // A redirect address that already has a query is extended with "&" so that its own parameters
  // survive. The state goes back just when the client sent one.
  std::string loc = redirect + (redirect.find('?') == std::string::npos ? "?" : "&") + "code=" + anaf::url_encode(code);
  if (req.has_param("state")) loc += "&state=" + anaf::url_encode(param(req, "state"));
  res.status = 302;
  res.set_header("Location", loc);
}

void FakeAnaf::oauth_token(const httplib::Request& req, httplib::Response& res) {
  // Failed attempts count too, so a test can see whether a client refreshed once or kept trying.
  ++token_requests_;
  auto bad = [&](int status, const char* error, const std::string& desc) {
    Json j = Json::object();
    j["error"] = error;
    j["error_description"] = desc;
    res.status = status;
    res.set_content(j.dump(), "application/json");
  };
  const std::string auth = req.get_header_value("Authorization");
  std::string user, pass;
  if (auth.starts_with("Basic ")) {
    if (auto d = support::base64_decode(auth.substr(6))) {
      // Splits at the first colon, so a secret may contain colons itself. Without a colon both
      // parts stay empty and the client is refused.
      const auto colon = d->find(':');
      if (colon != std::string::npos) {
        user = d->substr(0, colon);
        pass = d->substr(colon + 1);
      }
    }
  }
  if (user.empty()) return bad(401, "invalid_client", "Lipseste autentificarea clientului (Basic)");
  if (client_ && (user != client_->first || pass != client_->second))
    return bad(401, "invalid_client", "Client necunoscut sau secret gresit");
  auto f = form(req.body);
  // Operator[] yields an empty string for a missing field, which then fails the checks below like
  // a wrong value.
  const std::string grant = f["grant_type"];
  if (grant == "authorization_code") {
    auto it = codes_.find(f["code"]);
    if (it == codes_.end()) return bad(400, "invalid_grant", "Cod de autorizare necunoscut sau folosit");
    const Code c = it->second;
    // Spent before the remaining checks, so an exchange with a wrong verifier or address uses the
    // code up and a second try is refused.
    codes_.erase(it);
    if (c.client_id != user) return bad(400, "invalid_grant", "Codul a fost emis altui client");
    if (c.redirect_uri != f["redirect_uri"]) return bad(400, "invalid_grant", "redirect_uri diferit");
    if (s256(f["code_verifier"]) != c.challenge) return bad(400, "invalid_grant", "code_verifier nu corespunde (S256)");
    res.set_content(issue_tokens(), "application/json");
    return;
  }
  if (grant == "refresh_token") {
    const std::string rt = f["refresh_token"];
    // Covers a token already exchanged as well, since the rotation below removes it from the
    // accepted set. A client that doesn't store the new refresh token fails here next time.
    if (rt.empty() || revoked_.count(rt) || !refresh_tokens_.count(rt))
      return bad(400, "invalid_grant", "Refresh token invalid sau revocat");
    // Rotation: the refresh token used is spent.
    refresh_tokens_.erase(rt);
    res.set_content(issue_tokens(), "application/json");
    return;
  }
  bad(400, "unsupported_grant_type", "grant_type necunoscut");
}

// Builds the JSON for both the paged and the plain list. cif must be digits only and page at least
// 1; efactura() sees to both. A test_mode of nullopt lists uploads of either mode.
std::string FakeAnaf::list_json(const std::string& cif, std::int64_t start_ms, std::int64_t end_ms,
                                const std::string& filtru, int page, bool paged, std::optional<bool> test_mode) {
  // A preset error wins over everything else, whatever the interval, filter or page.
  if (auto it = list_errors_.find(cif); it != list_errors_.end()) {
    Json j = Json::object();
    j["eroare"] = it->second;
    j["titlu"] = "Lista Mesaje";
    return j.dump();
  }
  const char* want = filtru_tip(filtru);
  std::vector<Json> all;
  auto consider = [&](const std::string& id, const std::string& tip, const std::string& mcif,
                      const std::string& listed, std::int64_t ms, const std::optional<std::string>& sol,
                      const std::optional<std::string>& det) {
    // Both ends of the interval are included.
    if (mcif != cif || ms < start_ms || ms > end_ms) return;
    if (want && !tip.starts_with(want)) return;
    Json m = Json::object();
    m["data_creare"] = data_creare(ms);
    m["cif"] = listed;
    if (sol) m["id_solicitare"] = *sol;
    // A missing detalii appears as null while a missing id_solicitare is left out, so readers have
    // to cope with both.
    m["detalii"] = det ? Json(*det) : Json(nullptr);
    m["tip"] = tip;
    m["id"] = id;
    all.push_back(std::move(m));
  };
  // Added messages come first and uploads after them, each in order of arrival and not sorted by
  // time. Messages appear in both modes.
  for (const auto& m : messages_)
    consider(m.id, m.tip, m.cif, m.listed_cif, m.created_ms, m.id_solicitare, m.detalii);
  for (const auto& u : uploads_) {
    if (test_mode && u.test_mode != *test_mode) continue;
    const std::string st = state_of(u.index);
    // An upload still being processed is not listed. It shows up once its state is "ok" or "nok",
    // under its download id and with its own index as id_solicitare.
    if (st != "ok" && st != "nok") continue;
    const std::string tip = st == "ok" ? "FACTURA TRIMISA" : "ERORI FACTURA";
    consider(u.download_id, tip, u.cif, u.cif, u.created_ms, u.index,
             "Factura cu id_incarcare=" + u.index + " emisa de cif_emitent=" + u.cif);
  }
  if (all.empty()) {
    Json j = Json::object();
    j["eroare"] = paged ? "Nu exista mesaje in intervalul selectat"
                        : "Nu exista mesaje in ultimele " + std::to_string((end_ms - start_ms) / 86'400'000) + " zile";
    j["titlu"] = "Lista Mesaje";
    return j.dump();
  }
  // Rounds up: 5 messages at 2 per page give (5 + 1) / 2 = 3 pages.
  const int total_pages = paged ? static_cast<int>((all.size() + page_size_ - 1) / page_size_) : 1;
  if (paged && page > total_pages) {
    Json j = Json::object();
    j["eroare"] = "Pagina solicitata " + std::to_string(page) + " este mai mare decat numarul toatal de pagini " +
                  std::to_string(total_pages);
    return j.dump();
  }
  Json mesaje = Json::array();
  const std::size_t from = paged ? static_cast<std::size_t>(page - 1) * page_size_ : 0;
  // The last page may be short. With 5 messages at 2 per page, page 3 covers positions 4 up to 5,
  // which is one message.
  const std::size_t to = paged ? std::min(all.size(), from + page_size_) : all.size();
  for (std::size_t i = from; i < to; ++i) mesaje.push_back(all[i]);
  Json j = Json::object();
  j["mesaje"] = mesaje;
  j["serial"] = "fake1234";
  j["cui"] = cif;
  j["titlu"] = "Lista Mesaje disponibile";
  if (paged) {
    j["numar_inregistrari_in_pagina"] = mesaje.size();
    j["numar_total_inregistrari_per_pagina"] = page_size_;
    j["numar_total_inregistrari"] = all.size();
    j["numar_total_pagini"] = total_pages;
    j["index_pagina_curenta"] = page;
  }
  return j.dump();
}

void FakeAnaf::efactura(Endpoint e, const httplib::Request& req, httplib::Response& res, bool test_mode) {
  if (!bearer_ok(req)) {
    res.status = 401;
    res.set_content(R"({"error":"invalid_token"})", "application/json");
    return;
  }
  auto json_reply = [&](int status, const Json& j) {
    res.status = status;
    res.set_content(j.dump(), "application/json");
  };
  // Business errors go out with HTTP 200 and an "eroare" field. Among these calls a bad token is
  // what gives 401.
  auto eroare = [&](const std::string& text) {
    Json j = Json::object();
    j["eroare"] = text;
    json_reply(200, j);
  };
  const std::int64_t now = now_unix_millis();
  switch (e) {
    case E::Upload: {
      const std::string cif = param(req, "cif");
      // Upload refusals are XML, unlike the JSON errors of the other calls, and nothing is stored
      // for them.
      auto fail = [&](const std::string& msg) {
        res.set_content(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" dateResponse=")" +
                            data_creare(now) + R"(" ExecutionStatus="1"><Errors errorMessage=")" + xml_attr(msg) +
                            R"("/></header>)",
                        "application/xml");
      };
      if (param(req, "standard") != "UBL" && param(req, "standard") != "CN") return fail("Standardul trebuie sa fie UBL sau CN");
      if (cif.empty()) return fail("Parametrul cif este obligatoriu");
      if (!all_digits(cif)) return fail(not_a_number(cif));
      const std::string d = document_of(req);
      pugi::xml_document doc;
      if (!doc.load_buffer(d.data(), d.size())) return fail("Fisierul transmis nu este un XML valid");
      Upload u;
      u.invoice_number = doc.document_element().child("cbc:ID").text().as_string();
      u.issue_date = doc.document_element().child("cbc:IssueDate").text().as_string();
      std::string earlier;
      // Looks for an earlier upload with the same code, mode, number and issue date that wasn't
      // rejected. An invoice that ended in "nok" can therefore be sent again under its number.
      for (const auto& prev : uploads_) {
        const auto st = state_of(prev.index);
        if (prev.cif == cif && prev.test_mode == test_mode && prev.invoice_number == u.invoice_number &&
            prev.issue_date == u.issue_date && st != "nok" && st != "XML cu erori nepreluat de sistem") {
          earlier = prev.index;
          break;
        }
      }
      const std::string duplicate =
          earlier.empty() ? "" : "Factura cu numarul " + u.invoice_number + " a mai fost transmisa anterior cu index=" + earlier;
      // In this mode the duplicate gets no index. Otherwise it is accepted like any upload and
      // turns out "nok" when its state is asked for, so the client learns of it later.
      if (!earlier.empty() && duplicates_ == Duplicates::RefuseAtOnce) return fail(duplicate);
      u.index = std::to_string(next_index_++);
      if (!earlier.empty()) states_[u.index] = {"nok", {duplicate}};
      u.download_id = new_message_id();
      u.cif = cif;
      u.xml = d;
      u.test_mode = test_mode;
      u.created_ms = now;
      // Stored before the reply is written, so a held or scripted answer still leaves an upload
      // that status, list and download can find.
      uploads_.push_back(u);
      res.set_content(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" dateResponse=")" +
                          data_creare(now) + R"(" ExecutionStatus="0" index_incarcare=")" + u.index + R"("/>)",
                      "application/xml");
      return;
    }
    case E::Status: {
      const std::string idx = param(req, "id_incarcare");
      const Upload* u = nullptr;
      for (const auto& x : uploads_)
        if (x.index == idx && x.test_mode == test_mode) u = &x;
      const std::string ns = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><header xmlns="mfp:anaf:dgti:efactura:stareMesajFactura:v1")";
      ++status_total_[idx];
      // Comes before the look-up, so queries for an unknown index run into the limit too.
      if (!within_daily(status_daily_, idx, status_limit_)) {
        res.set_content(ns + R"( ExecutionStatus="1"><Errors errorMessage="S-au facut deja )" +
                            std::to_string(status_limit_) + R"( de interogari de stare pentru mesajul cu id_incarcare= )" +
                            xml_attr(idx) + R"( in cursul zilei"/></header>)",
                        "application/xml");
        return;
      }
      if (!u) {
        res.set_content(ns + R"( ExecutionStatus="1"><Errors errorMessage="Nu exista factura cu id_incarcare= )" + xml_attr(idx) +
                            R"("/></header>)",
                        "application/xml");
        return;
      }
      const auto st = state_of(idx);
      std::string x = ns + R"( stare=")" + xml_attr(st) + "\"";
      // The download id is given just for the two final states; until then the client has to ask
      // again.
      if (st == "ok" || st == "nok") x += R"( id_descarcare=")" + u->download_id + "\"";
      res.set_content(x + "/>", "application/xml");
      return;
    }
    case E::ListPaged: {
      for (const char* p : {"startTime", "endTime", "cif", "pagina"})
        if (param(req, p).empty()) return eroare(std::string("Parametrul ") + p + " este obligatoriu");
      std::int64_t s = 0, t = 0;
      int page = 0;
      // Numbers that don't parse or don't fit throw and end up in one common error.
      try {
        s = std::stoll(param(req, "startTime"));
        t = std::stoll(param(req, "endTime"));
        page = std::stoi(param(req, "pagina"));
      } catch (...) {
        return eroare("Parametri numerici invalizi");
      }
      const std::string f = param(req, "filtru");
      if (!f.empty() && !filtru_tip(f)) return eroare("Valoarea parametrului filtru este invalida");
      if (!all_digits(param(req, "cif"))) return eroare(not_a_number(param(req, "cif")));
      // Measured against the fake's own clock, so an end time even 1 ms ahead of it is refused.
      // The start may be exactly 60 days back, but not a millisecond more.
      if (t > now) return eroare("endTime nu poate fi in viitor");
      if (s < now - 60 * 86'400'000LL) return eroare("startTime nu poate fi mai vechi de 60 de zile");
      if (s > t) return eroare("startTime trebuie sa fie inaintea endTime");
      // Page numbers below 1 are raised to 1, which keeps the offset in list_json() from going
      // negative.
      res.set_content(list_json(param(req, "cif"), s, t, f, page < 1 ? 1 : page, true, test_mode), "application/json");
      return;
    }
    case E::ListRecent:
    case E::SpvList: {
      int zile = 0;
      try {
        zile = std::stoi(param(req, "zile"));
      } catch (...) {
        return eroare("Numarul de zile trebuie sa fie intre 1 si 60");
      }
      if (zile < 1 || zile > 60) return eroare("Numarul de zile trebuie sa fie intre 1 si 60");
      if (!all_digits(param(req, "cif"))) return eroare(not_a_number(param(req, "cif")));
      // The two calls share the day window, but the SPV list ignores the filter and the mode and
      // so shows uploads of both.
      res.set_content(list_json(param(req, "cif"), now - zile * 86'400'000LL, now, e == E::ListRecent ? param(req, "filtru") : "", 1,
                                false, e == E::ListRecent ? std::optional<bool>(test_mode) : std::nullopt),
                      "application/json");
      return;
    }
    case E::Download: {
      const std::string id = param(req, "id");
      ++download_total_[id];
      if (!within_daily(download_daily_, id, download_limit_))
        return eroare("S-au facut deja " + std::to_string(download_limit_) + " descarcari la mesajul cu id= " + id +
                      " in cursul zilei");
      // Added messages can be downloaded in either mode, while an upload has to match the mode of
      // the call.
      for (const auto& m : messages_)
        if (m.id == id) {
          res.set_content(m.raw ? *m.raw : zip(m.entries), "application/octet-stream");
          return;
        }
      for (const auto& u : uploads_)
        if (u.download_id == id && u.test_mode == test_mode) {
          const std::string s = state_of(u.index);
          // A rejected upload downloads as the error document, any other as the XML that was sent.
          // States other than "ok" get the invoice as well, since the state isn't otherwise
          // checked.
          if (s == "nok") {
            const auto st = states_.find(u.index);
            // An upload can be "nok" through the default state alone, with no entry of its own.
            // The error list is then empty.
            const std::vector<std::string> errors = st == states_.end() ? std::vector<std::string>{} : st->second.second;
            res.set_content(zip({{u.index + ".xml", error_xml(u.index, errors)},
                                 {"semnatura_" + u.index + ".xml", "<Signature/>"}}),
                            "application/octet-stream");
          } else {
            res.set_content(zip({{u.index + ".xml", u.xml}, {"semnatura_" + u.index + ".xml", "<Signature/>"}}),
                            "application/octet-stream");
          }
          return;
        }
      return eroare("Pentru id=" + id + " nu exista inregistrata nici o factura");
    }
    default:
      res.status = 404;
      return;
  }
}

}  // namespace tavorin::fakes
