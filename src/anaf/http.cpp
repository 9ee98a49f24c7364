/*
 * Sends one HTTPS request at a time per libcurl handle and collects the reply under limits of time
 * and size. Building a client checks its preconditions; sending then takes an idle handle or
 * creates one, points it at an exchange record on the stack and runs libcurl, whose callbacks
 * verify the certificates and fill that record. The record finally becomes either a response or a
 * failure. Finished GET handles go back to a mutex-guarded pool that is shared with the holds
 * callers take on it, and the last hold to go empties the pool. Around this stand the helpers for
 * encoding requests, naming statuses and logging new certificates.
 */
#include "anaf/http.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "anaf/pinning.h"
#include "support/log.h"
#include "support/base64.h"

namespace tavorin::anaf {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::anaf::http";

// The cast to unsigned char is required: std::tolower has undefined behaviour for negative values,
// which a plain char above 0x7F can have.
std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trim(std::string_view s) {
  const char* ws = " \t\r\n";
  const auto b = s.find_first_not_of(ws);
  // Text made only of whitespace has no first kept character and gives an empty string. Otherwise
  // both ends exist: for " ab\r\n", b is 1 and e is 2, so 2 characters are kept.
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return std::string(s.substr(b, e - b + 1));
}

// libcurl's global setup must come before any handle is made. call_once also makes a second thread
// wait until the first has finished it.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string der_of(X509* x) {
  unsigned char* buf = nullptr;
  // Given a null buffer pointer, i2d_X509 allocates the buffer itself, so it has to be released
  // with OPENSSL_free after the copy. The certificate stays the caller's.
  const int n = i2d_X509(x, &buf);
  if (n <= 0) return {};
  std::string out(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
  OPENSSL_free(buf);
  return out;
}

// What one exchange collects while it runs.
struct CurlExchange {
  // Both pointers are borrowed from the client that is sending, which has to live until the
  // exchange ends.
  const HttpOptions* opt = nullptr;
  const PinningVerifier* pins = nullptr;
  HttpResponse response;
  // Set by the callbacks just before they abort the transfer. libcurl then reports only a write
  // error, so this flag is how send learns the real cause.
  bool too_large = false;
  // Holds the pin check's own words, since libcurl would report just a general certificate error.
  std::string pin_refusal;
  std::string leaf_from_handshake;
};

int verify_chain(X509_STORE_CTX* store, void* arg);

}  // namespace

// One libcurl handle with the connections, TLS sessions and authorities it
// keeps between exchanges. The checks of every connection it opens read the
// exchange running on it now, through this object, which outlives them all.
struct HttpClient::Handle {
  CURL* curl = curl_easy_init();
  // Points at a record on send's stack, so it must be null whenever no exchange is running. The
  // TLS callback treats null as a refusal.
  CurlExchange* current = nullptr;
  Handle() = default;
  // A copy would have the destructor clean up the same libcurl handle twice.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (curl) curl_easy_cleanup(curl);
  }
};

// Owned jointly by the client and by every outstanding hold, so a hold released after the client
// is gone still finds a valid mutex and counter. `mu` guards both `handles` and `holds`.
struct HttpClient::Idle {
  std::mutex mu;
  std::vector<std::unique_ptr<Handle>> handles;
  int holds = 0;  // the callers keeping connections open
};

namespace {

// The handles kept for the next GETs: as many as the passes that may
// download at once.
constexpr std::size_t kMaxIdleHandles = 4;

// Replaces OpenSSL's built-in verification, so it has to run the usual chain check itself before
// adding the pin check. It returns 1 to accept the connection and 0 to refuse it.
int verify_chain(X509_STORE_CTX* store, void* arg) {
  // The argument is the handle and not the exchange, because a TLS context can outlast the
  // exchange that created it.
  auto* ex = static_cast<HttpClient::Handle*>(arg)->current;
  if (!ex) {
    // A handshake outside an exchange has no one to answer to: refused.
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
  }
  const int ok = X509_verify_cert(store);
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  if (leaf) ex->leaf_from_handshake = der_of(leaf);
  // A chain that failed the usual check is returned as failed here; pins can only add a refusal
  // and never rescue a bad chain. With pinning off, or no verifier, the usual verdict stands
  // alone.
  if (ok != 1 || !ex->pins || ex->pins->mode() == PinMode::Off) return ok;
  std::vector<std::string> chain;
  if (leaf) chain.push_back(ex->leaf_from_handshake);
  // These are the certificates the server sent, which normally include the leaf again. Skipping
  // that one leaves the leaf first and once: a server sending leaf and intermediate gives a list
  // of two.
  if (STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(store)) {
    for (int i = 0; i < sk_X509_num(sent); ++i) {
      X509* c = sk_X509_value(sent, i);
      if (c == leaf) continue;
      chain.push_back(der_of(c));
    }
  }
  std::string host;
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  if (ssl) {
    // The name comes from the handshake itself. Without a server name the host stays empty, and
    // the pin check is asked with that.
    if (const char* sni = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name)) host = sni;
  }
  if (auto refusal = ex->pins->check(host, chain)) {
    ex->pin_refusal = *refusal;
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
  }
  return 1;
}

// Runs while libcurl prepares the TLS context of a new connection, before the handshake. Any
// result other than CURLE_OK stops the connection, so a context that cannot get its minimum
// protocol is never used.
CURLcode ssl_ctx_hook(CURL*, void* ssl_ctx, void* arg) {
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1) return CURLE_SSL_CIPHER;
  SSL_CTX_set_cert_verify_callback(ctx, verify_chain, arg);
  return CURLE_OK;
}

// libcurl passes the body in pieces, already decompressed, so the cap applies to the unpacked size
// even if the declared length was small. Returning fewer bytes than given aborts the transfer.
std::size_t on_body(char* data, std::size_t size, std::size_t n, void* arg) {
  auto* ex = static_cast<CurlExchange*>(arg);
  const std::size_t len = size * n;
  // A body of exactly max_body passes: with a cap of 26214400 and 26214000 bytes read, 400 more
  // are accepted and 401 are refused.
  if (ex->response.body.size() + len > ex->opt->max_body) {
    ex->too_large = true;
    return 0;
  }
  ex->response.body.append(data, len);
  return len;
}

// Called once per header line, including the status line and the blank line at the end. Returning
// the full length means "continue", even for lines that are not stored.
std::size_t on_header(char* data, std::size_t size, std::size_t n, void* arg) {
  auto* ex = static_cast<CurlExchange*>(arg);
  const std::size_t len = size * n;
  std::string_view line(data, len);
  if (line.starts_with("HTTP/")) {
    ex->response.headers.clear();  // a new status line (after 100 Continue or a redirect)
    return len;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return len;
  std::string name = lower(trim(line.substr(0, colon)));
  std::string value = trim(line.substr(colon + 1));
  if (name == "content-length") {
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // A declared length above the cap ends the exchange before any body is read. A value that is
    // not wholly a number, or overflows 64 bits, is not judged here; on_body still counts what
    // arrives.
    if (ec == std::errc() && p == value.data() + value.size() && v > ex->opt->max_body) {
      ex->too_large = true;
      return 0;
    }
  }
  // Repeated headers are kept as separate entries in the order received, and names are stored in
  // lower case, which HttpResponse::header relies on.
  ex->response.headers.emplace_back(std::move(name), std::move(value));
  return len;
}

// The leaf certificate's DER from libcurl's certificate information.
std::string leaf_from_certinfo(CURL* h) {
  curl_certinfo* info = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_CERTINFO, &info) != CURLE_OK || !info || info->num_of_certs < 1) return {};
  // Entry 0 is the server's own certificate, described as a list of "name:value" strings. The list
  // belongs to libcurl and must not be freed here.
  for (curl_slist* s = info->certinfo[0]; s; s = s->next) {
    std::string_view item(s->data);
    if (!item.starts_with("Cert:")) continue;
    std::string pem(item.substr(5));
    // The BIO reads straight from `pem` without copying, so that string has to outlive it.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return {};
    X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!x) return {};
    std::string der = der_of(x);
    X509_free(x);
    return der;
  }
  return {};
}

// The error buffer usually names the concrete cause; if libcurl left it empty, the general text
// for the code is used.
std::string describe(CURLcode code, const char* errbuf) {
  std::string text = errbuf && *errbuf ? std::string(errbuf) : std::string(curl_easy_strerror(code));
  return text;
}

}  // namespace


std::optional<std::string> HttpResponse::header(std::string_view name) const {
  const std::string n = lower(name);
  for (const auto& [k, v] : headers)
    if (k == n) return v;
  return std::nullopt;
}

std::optional<std::uint64_t> HttpResponse::declared_length() const {
  const auto v = header("content-length");
  if (!v) return std::nullopt;
  std::uint64_t n = 0;
  auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
  // The number must fill the whole value: "120" gives 120, while "120 bytes" stops at the space
  // and counts as not declared.
  if (ec != std::errc() || p != v->data() + v->size() || v->empty()) return std::nullopt;
  return n;
}

// Checks nothing itself; build does that first. It is public because make_shared must be able to
// call it.
HttpClient::HttpClient(HttpOptions opt, std::shared_ptr<const PinningVerifier> pins)
    : opt_(std::move(opt)), pins_(std::move(pins)), idle_(std::make_shared<Idle>()) {}

HttpClient::~HttpClient() = default;

// Counts one hold and returns a pointer whose deleter gives it back. Copies share that deleter, so
// they count as a single hold; two separate calls count as two, and connections close only when
// the count goes from 1 to 0.
std::shared_ptr<void> HttpClient::keep_connections() const {
  {
    std::lock_guard lk(idle_->mu);
    ++idle_->holds;
  }
  // Capturing the shared pointer by value keeps the pool alive for the deleter, even after the
  // client itself is destroyed.
  return std::shared_ptr<void>(idle_.get(), [idle = idle_](void*) {
    std::vector<std::unique_ptr<Handle>> closing;
    {
      std::lock_guard lk(idle->mu);
      if (--idle->holds == 0) closing.swap(idle->handles);
    }
    // Closed outside the lock: each one's connections are shut down now.
  });
}

std::shared_ptr<HttpClient> HttpClient::build(const HttpOptions& opt, std::shared_ptr<const PinningVerifier> pins,
                                              std::string* error) {
  global_init();
  const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
  // The certificate hook casts libcurl's context to an OpenSSL SSL_CTX, which would be wrong with
  // any other TLS backend.
  if (!v || !v->ssl_version || std::string_view(v->ssl_version).find("OpenSSL") == std::string_view::npos) {
    if (error) *error = "biblioteca HTTP nu are suport OpenSSL";
    return nullptr;
  }
  // libcurl reads a timeout of 0 as "no limit", so such a value has to be rejected here.
  if (opt.time_limit.count() <= 0) {
    if (error) *error = "clientul HTTP ANAF are nevoie de o limită de timp";
    return nullptr;
  }
  // verify_chain skips the pin check when there is no verifier, so a client must not be built
  // without one.
  if (!pins) {
    if (error) *error = "verificarea certificatelor ANAF nu a putut fi pregătită";
    return nullptr;
  }
  return std::make_shared<HttpClient>(opt, std::move(pins));
}

// Every failure comes back in the outcome's failure text. On those paths the handle is destroyed
// and its connections with it; only a GET that got a response can return its handle to the pool.
HttpOutcome HttpClient::send(const HttpRequest& req) const {
  HttpOutcome out;
  CurlExchange ex;
  ex.opt = &opt_;
  ex.pins = pins_.get();
  // Only a GET may go out on a connection kept from before: libcurl sends a
  // request again, on a new connection, when a kept one turns out closed.
  bool keeps = req.method == "GET";
  std::unique_ptr<Handle> handle;
  if (keeps) {
    std::lock_guard lk(idle_->mu);
    keeps = idle_->holds > 0;
    if (keeps && !idle_->handles.empty()) {
      // Taking the handle out of the pool under the lock makes it this call's alone, so no other
      // thread can use it at the same time. The most recently returned one goes first.
      handle = std::move(idle_->handles.back());
      idle_->handles.pop_back();
    }
  }
  if (handle)
    curl_easy_reset(handle->curl);  // every setting below made anew; connections and sessions stay
  else
    handle = std::make_unique<Handle>();
  if (!handle->curl) {
    out.failure.text = "nu pot porni clientul HTTP";
    return out;
  }
  handle->current = &ex;
  // Clears the pointer to the stack record on every way out. Being declared after the handle, it
  // is destroyed before it, so the handle's own cleanup already sees no running exchange.
  struct Done {
    std::unique_ptr<Handle>& h;  // none once given back to the idle ones
    ~Done() {
      if (h) h->current = nullptr;
    }
  } done{handle};
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_slist* hdrs = nullptr;
  for (const auto& [k, v] : req.headers) hdrs = curl_slist_append(hdrs, (k + ": " + v).c_str());
  // libcurl would add "Expect: 100-continue" to large POSTs; the fakes and the
  // authority answer at once.
  hdrs = curl_slist_append(hdrs, "Expect:");
  // libcurl uses the header list in place, so it must live until the transfer is over; the guard
  // then frees it on every return.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> hdr_guard(hdrs, curl_slist_free_all);

  CURL* c = handle->curl;
  bool set_ok = true;
  // Remembers a failure of any option, so one check after the whole series is enough.
  auto set = [&](CURLcode rc) { set_ok = set_ok && rc == CURLE_OK; };
  set(curl_easy_setopt(c, CURLOPT_URL, req.url.c_str()));
  set(curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf));
  set(curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https"));
  set(curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L));
  set(curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(opt_.time_limit.count())));
  set(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(opt_.time_limit.count())));
  set(curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
  set(curl_easy_setopt(c, CURLOPT_CERTINFO, 1L));
  set(curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, ssl_ctx_hook));
  set(curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, handle.get()));
  if (!opt_.ca_file.empty()) set(curl_easy_setopt(c, CURLOPT_CAINFO, opt_.ca_file.c_str()));
  set(curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(opt_.max_body)));
  set(curl_easy_setopt(c, CURLOPT_HTTPHEADER, hdrs));
  set(curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body));
  set(curl_easy_setopt(c, CURLOPT_WRITEDATA, &ex));
  set(curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header));
  set(curl_easy_setopt(c, CURLOPT_HEADERDATA, &ex));
  set(curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, ""));
  if (req.method == "GET") {
    set(curl_easy_setopt(c, CURLOPT_HTTPGET, 1L));
  } else {
    // Methods such as PUT use the POST machinery with only the verb replaced. The body is not
    // copied by libcurl, so `req` must stay unchanged until the transfer ends.
    if (req.method != "POST") set(curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.method.c_str()));
    set(curl_easy_setopt(c, CURLOPT_POST, 1L));
    set(curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size())));
    set(curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.data()));
  }
  if (!set_ok) {
    // A client without its limits or its checks is never used instead.
    out.failure.text = "clientul HTTP ANAF nu a putut fi configurat";
    return out;
  }

  const CURLcode rc = curl_easy_perform(c);
  curl_off_t sent = 0;
  curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &sent);
  if (rc != CURLE_OK) {
    out.failure.request_sent = sent > 0;
    out.failure.timed_out = rc == CURLE_OPERATION_TIMEDOUT;
    // The size limit can show up in two ways: libcurl's own check gives CURLE_FILESIZE_EXCEEDED,
    // while the callbacks abort with a write error and set the flag.
    out.failure.too_large = ex.too_large || rc == CURLE_FILESIZE_EXCEEDED;
    // The order matters: a pin refusal or an aborted body also arrives as a general libcurl error,
    // so the specific causes are tested before the general text.
    if (!ex.pin_refusal.empty())
      out.failure.text = ex.pin_refusal;
    else if (out.failure.too_large)
      out.failure.text = "răspunsul depășește " + std::to_string(opt_.max_body) + " octeți";
    else if (out.failure.timed_out)
      out.failure.text = "niciun răspuns complet în " + std::to_string(opt_.time_limit.count()) + " ms (" +
                         describe(rc, errbuf) + ")";
    else
      out.failure.text = describe(rc, errbuf);
    return out;
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  ex.response.status = status;
  char* eff = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) ex.response.url = eff;
  // A kept connection's leaf was seen by the exchange that opened it.
  long connects = 0;
  curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &connects);
  if (connects > 0) ex.response.leaf_der = leaf_from_certinfo(c);
  // Falls back to the leaf recorded by verify_chain. On a reused connection no handshake ran in
  // this exchange, so the field stays empty.
  if (ex.response.leaf_der.empty()) ex.response.leaf_der = ex.leaf_from_handshake;
  out.response = std::move(ex.response);
  if (keeps) {
    // Must happen before the handle is moved into the pool: after the move `handle` is null and
    // the guard above does nothing.
    handle->current = nullptr;
    std::lock_guard lk(idle_->mu);
    // The last hold may have gone while the request was running, so the count is read again. A
    // handle that is not stored, for example with four already idle, is closed when send returns.
    if (idle_->holds > 0 && idle_->handles.size() < kMaxIdleHandles) idle_->handles.push_back(std::move(handle));
  }
  return out;
}

std::shared_ptr<HttpClient> build_pinned_client(std::chrono::seconds time_limit, std::string* error) {
  HttpOptions opt;
  opt.time_limit = time_limit;
  if (const char* ms = std::getenv("TAVORIN_ANAF_TIMEOUT_MS"); ms && *ms) {
    long long v = 0;
    auto [p, ec] = std::from_chars(ms, ms + std::char_traits<char>::length(ms), v);
    // Only a whole, positive number replaces the limit: "1500" gives 1500 ms, while "1500ms" and
    // "0" leave the caller's value in place.
    if (ec == std::errc() && *p == '\0' && v > 0) opt.time_limit = std::chrono::milliseconds(v);
  }
  if (const char* ca = std::getenv("TAVORIN_ANAF_CA_FILE"); ca && *ca) opt.ca_file = ca;
  auto pins = std::make_shared<const PinningVerifier>(PinningVerifier::from_env());
  auto client = HttpClient::build(opt, std::move(pins), error);
  if (!client) log::error(kTarget, "ANAF HTTP client could not be built", {{"err", error ? *error : ""}});
  return client;
}

std::string url_encode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Going through unsigned char keeps the shifts and table indexes below in range for bytes above
  // 0x7F. "ă" (C4 83) becomes "%C4%83" and a space becomes "%20", not "+".
  for (unsigned char ch : s) {
    if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

// Names and values are encoded before joining, so a "&" or "=" inside them cannot be read as a
// separator: the pair ("a b", "1&2") gives "a%20b=1%262".
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [k, v] : pairs) {
    if (!out.empty()) out += '&';
    out += url_encode(k) + "=" + url_encode(v);
  }
  return out;
}

// User "u" with password "p" gives "Basic dTpw". The receiver splits at the first colon, so the
// user name must not contain one.
std::string basic_auth(std::string_view user, std::string_view password) {
  std::string both(user);
  both += ':';
  both += password;
  return "Basic " + support::base64_encode(both);
}

std::string status_text(long status) {
  const char* phrase = nullptr;
  switch (status) {
    case 100: phrase = "Continue"; break;
    case 101: phrase = "Switching Protocols"; break;
    case 200: phrase = "OK"; break;
    case 201: phrase = "Created"; break;
    case 202: phrase = "Accepted"; break;
    case 204: phrase = "No Content"; break;
    case 301: phrase = "Moved Permanently"; break;
    case 302: phrase = "Found"; break;
    case 303: phrase = "See Other"; break;
    case 304: phrase = "Not Modified"; break;
    case 307: phrase = "Temporary Redirect"; break;
    case 308: phrase = "Permanent Redirect"; break;
    case 400: phrase = "Bad Request"; break;
    case 401: phrase = "Unauthorized"; break;
    case 402: phrase = "Payment Required"; break;
    case 403: phrase = "Forbidden"; break;
    case 404: phrase = "Not Found"; break;
    case 405: phrase = "Method Not Allowed"; break;
    case 406: phrase = "Not Acceptable"; break;
    case 408: phrase = "Request Timeout"; break;
    case 409: phrase = "Conflict"; break;
    case 410: phrase = "Gone"; break;
    case 411: phrase = "Length Required"; break;
    case 413: phrase = "Payload Too Large"; break;
    case 414: phrase = "URI Too Long"; break;
    case 415: phrase = "Unsupported Media Type"; break;
    case 422: phrase = "Unprocessable Entity"; break;
    case 429: phrase = "Too Many Requests"; break;
    case 500: phrase = "Internal Server Error"; break;
    case 501: phrase = "Not Implemented"; break;
    case 502: phrase = "Bad Gateway"; break;
    case 503: phrase = "Service Unavailable"; break;
    case 504: phrase = "Gateway Timeout"; break;
    case 505: phrase = "HTTP Version Not Supported"; break;
    case 507: phrase = "Insufficient Storage"; break;
    case 508: phrase = "Loop Detected"; break;
    case 511: phrase = "Network Authentication Required"; break;
    default: break;
  }
  return std::to_string(status) + " " + (phrase ? phrase : "<unknown status code>");
}

// Works out the host from the request address and remembers host and fingerprint together for the
// life of the process. A renewed certificate on a known host is therefore logged again, while a
// repeated one is not. Replies without a leaf, such as those on reused connections, are ignored.
void observe_tls_leaf(const HttpResponse& r, std::string_view request_url) {
  static std::mutex mu;
  static std::set<std::string> seen;
  if (r.leaf_der.empty()) return;
  unsigned char md[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(r.leaf_der.data()), r.leaf_der.size(), md);
  static const char* hex = "0123456789abcdef";
  std::string fp;
  for (unsigned char b : md) {
    fp += hex[b >> 4];
    fp += hex[b & 15];
  }
  // Stays "?" when the address has no "://" or nothing usable as a host after it.
  std::string host = "?";
  if (auto p = request_url.find("://"); p != std::string_view::npos) {
    auto rest = request_url.substr(p + 3);
    auto end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    if (!authority.empty() && authority.front() == '[') {
      // An IPv6 address contains colons itself, so it is cut after the bracket: "[::1]:8443" gives
      // "[::1]". Without a closing bracket, npos + 1 wraps to 0 and the host stays "?".
      authority = authority.substr(0, authority.find(']') + 1);
    } else if (auto colon = authority.find(':'); colon != std::string_view::npos) {
      authority = authority.substr(0, colon);
    }
    if (!authority.empty()) host = std::string(authority);
  }
  bool fresh;
  {
    std::lock_guard lk(mu);
    // insert reports true only for a pair not yet in the set, so testing and remembering are one
    // step under the lock, and two threads cannot both log the same sighting.
    fresh = seen.insert(host + "|" + fp).second;
  }
  if (fresh) log::info(kTarget, "ANAF TLS leaf certificate observed (legacy)", {{"host", host}, {"sha256", fp}});
}

}  // namespace tavorin::anaf
