#pragma once
// Namespace: tavorin::fakes (FakeAnaf).
// A local stand-in for the tax authority on 127.0.0.1 (HTTPS with a
// throw-away certificate, free port): the OAuth server (authorize, token,
// revoke) and the e-Factura API (upload, stareMesaj, both message lists,
// descarcare) under /prod and /test, the SPV web service's list, and the
// e-TVA pre-filled statement (/decont/ws/v1/info, at the root and under /test). Uploads
// are filed and show in the lists as sent invoices; their archives are ZIPs
// written with libzip. Tests can add received invoices, set an upload's
// state, and queue failure replies per endpoint. Every request is recorded.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavorin {
class VirtualClock;
}

namespace tavorin::fakes {

// While alive, the ANAF retry waits return at once; each wait is recorded
// (and moves `clock` forward by it, when given).
class WaitRecorder {
 public:
  explicit WaitRecorder(VirtualClock* clock = nullptr);
  ~WaitRecorder();
  WaitRecorder(const WaitRecorder&) = delete;
  WaitRecorder& operator=(const WaitRecorder&) = delete;
  std::vector<int> waits();  // seconds, in order

 private:
  std::mutex mu_;
  std::vector<int> waits_;
};

class FakeAnaf {
 public:
  enum class Endpoint { Any, Authorize, Token, Revoke, Upload, Status, ListPaged, ListRecent, Download, SpvList,
                        EtUpload, EtStatus, EtList, Etva };

  // A reply given instead of the service's own answer.
  struct Reply {
    enum class Delivery {
      Whole,    // status, headers and body at once
      Stall,    // nothing until released or the fake stops (then the connection drops)
      Trickle,  // status and headers, then the body one byte per `gap`
      Hold,     // do the normal work, then hold the normal reply until release()
    };
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;  // e.g. {"Retry-After", "12"}
    Delivery delivery = Delivery::Whole;
    std::chrono::milliseconds gap{50};
    bool perform = false;  // do the normal work first (an upload is filed), then give this reply

    // The usual failures.
    static Reply too_many(std::optional<std::string> retry_after = std::nullopt);  // 429
    static Reply server_error(int status = 500);
    static Reply unauthorized();                            // 401
    static Reply stall();
    static Reply hold();                                    // filed, reply held
    static Reply trickle(std::string body, std::chrono::milliseconds gap);
    static Reply html();                                    // 200 text/html error page
    static Reply malformed_xml();                           // 200 "<header ExecutionStatus=..." cut off
    static Reply malformed_json();                          // 200 {"mesaje":[{"id":
    static Reply duplicate_keys();                          // 200 {"mesaje":[],"mesaje":[]}
    static Reply huge(std::size_t bytes = 26u * 1024 * 1024);  // 200 that many bytes of ZIP-like data
    static Reply json(int status, std::string body);
    static Reply xml(int status, std::string body);
  };

  struct Request {
    std::string method, path, query, body, authorization, content_type;
    std::map<std::string, std::string> params;  // query (and form body) parameters
  };

  struct Upload {
    std::string index;           // index_incarcare, from 3828 up
    std::string download_id;     // the message id of its result
    std::string cif;             // the query's cif (digits only: anything else is refused)
    std::string invoice_number;  // cbc:ID of the document
    std::string issue_date;      // cbc:IssueDate
    std::string xml;
    bool test_mode = false;
    std::int64_t created_ms = 0;
  };

  // Starts on a free port with a fresh certificate written into `dir`
  // (a temporary folder of its own when empty).
  explicit FakeAnaf(std::filesystem::path dir = {});
  ~FakeAnaf();
  FakeAnaf(const FakeAnaf&) = delete;
  FakeAnaf& operator=(const FakeAnaf&) = delete;

  std::string base() const;              // "https://127.0.0.1:<port>"
  std::string ca_file() const;           // the certificate to trust
  // Sets TAVORIN_ANAF_API_ROOT, _OAUTH_ROOT, _SPVWS_ROOT, _CA_FILE, _DOMAIN,
  // _ETVA_BASE and _ETVA_TEST_BASE (base() + "/test") for this process.
  void apply_env() const;

  // Queue `times` copies of a reply for an endpoint (Any: whichever comes first).
  void push(Endpoint e, Reply r, int times = 1);
  void clear_replies();
  // Lets held and stalled replies go.
  void release();

  // ---- OAuth ----
  // When set, the token endpoint accepts only this Basic client (else any).
  void set_client(std::string id, std::string secret);
  void set_expires_in(std::int64_t secs);  // default 3600
  // Every access token issued or seen so far is refused with 401 from now on.
  void expire_access_tokens();
  void reject_token(const std::string& access_token);
  // Follows an authorize URL as the browser would: the redirect's Location.
  std::string authorize_location(const std::string& authorize_url);
  std::vector<std::string> revoked();
  // A refresh token the fake takes as one it issued before (an earlier
  // sign-in); any other it never issued, or one already rotated, is refused.
  void accept_refresh_token(const std::string& refresh_token);
  int token_requests();
  std::string last_access_token();
  std::string last_refresh_token();

  // ---- e-Factura ----
  // The state stareMesaj gives for an upload (default "ok"); `errors` are
  // the rejection messages of "nok" (its archive's Error texts).
  void set_state(const std::string& index, std::string stare, std::vector<std::string> errors = {});
  void set_default_state(std::string stare);
  // How a repeated upload of an invoice already filed (same cif, number and
  // date, not rejected) is answered: refused at once with
  // "… a mai fost transmisa anterior cu index=N", or, as the real service is
  // reported to do, accepted under a new index whose state is later "nok"
  // with that text in its error archive.
  enum class Duplicates { RefuseAtOnce, RejectLater };
  void set_duplicates(Duplicates d);
  // The daily limits per upload (stareMesaj) and per message (descarcare);
  // a query over its limit is answered as the service does. Default 100 and 10.
  void set_daily_limits(int status_per_upload, int downloads_per_message);
  int status_queries(const std::string& index);     // stareMesaj asked for it, all days
  int downloads(const std::string& message_id);     // descarcare of it, all days
  // A received invoice in the SPV of `cif`: answers its message id.
  std::string add_received(const std::string& cif, const std::string& xml, std::optional<std::string> detalii = {},
                           std::optional<std::int64_t> created_ms = std::nullopt);
  // Any message (tip as given) with an archive of these entries.
  std::string add_message(const std::string& cif, const std::string& tip,
                          std::vector<std::pair<std::string, std::string>> zip_entries,
                          std::optional<std::string> id_solicitare = {}, std::optional<std::string> detalii = {},
                          std::optional<std::int64_t> created_ms = std::nullopt);
  // Any message whose archive is these bytes exactly (a crafted or broken ZIP).
  std::string add_raw_message(const std::string& cif, const std::string& tip, std::string archive,
                              std::optional<std::string> id_solicitare = {}, std::optional<std::string> detalii = {},
                              std::optional<std::int64_t> created_ms = std::nullopt);
  // A list `eroare` text for this cif ("Nu aveti drept in SPV pentru CIF=…").
  void set_list_error(const std::string& cif, std::string eroare);
  void set_page_size(int n);  // messages per page of the paged list (default 500)

  // ---- e-Transport ----
  // POST /ETRANSPORT/ws/v1/upload/ETRANSP/{cui}/2 files the declaration (no
  // duplicate check: the real service declares a transport twice) and answers
  // its index and a UIT; stareMesaj/{index} gives the upload's scripted states
  // in turn (the last one stays; default "ok"); lista/{zile}/{cui} lists the
  // company's declarations of those days.
  struct EtUpload {
    std::string index, uit, cui, cod_declarant, ref_declarant, tip_op, nr_veh, data_transport, xml;
    bool test_mode = false;
    std::int64_t created_ms = 0;
  };
  // The stare answers of one upload, in order; `errors` go with "nok".
  void set_et_states(const std::string& index, std::vector<std::string> stari, std::vector<std::string> errors = {});
  void set_et_default_states(std::vector<std::string> stari);
  // Whether the list shows the filed uploads (default yes) and their references (default yes).
  void set_et_list(bool shows_uploads, bool echoes_references = true);
  // The daily quotas: status questions per upload, lists per company (default 100 and 1000).
  void set_et_limits(int status_per_upload, int lists_per_day);
  std::vector<EtUpload> et_uploads();
  int et_upload_requests();  // upload requests received, answered or not
  int et_status_queries(const std::string& index);
  int et_list_queries();

  // ---- e-TVA ----
  // The statement's archive: a decont JSON ("CIF", "AN", "LUNA", "RD9_VAL",
  // "RD9_TVA", ...) of the query, a details JSON and a signature, unless
  // entries are set here (then these, for every query). `cui`, `an` and `luna`
  // are required (400 otherwise); a bearer token too (401).
  void set_etva_entries(std::vector<std::pair<std::string, std::string>> entries);
  // An archive whose one JSON entry ("decont.json") fails its checksum.
  static std::string corrupt_entry_zip();

  std::vector<Upload> uploads();
  // Upload requests received (answered or not) whose document's cbc:ID is this number.
  int upload_count(const std::string& invoice_number);
  std::vector<Request> requests();
  std::vector<Request> requests_to(Endpoint e);

  // ZIP archive of these entries (libzip).
  static std::string zip(const std::vector<std::pair<std::string, std::string>>& entries);
  // The e-Factura error document of a rejected upload.
  static std::string error_xml(const std::string& index, const std::vector<std::string>& messages);

 private:
  struct Message {
    std::string id, tip, cif, data_creare;
    std::string listed_cif;  // the "cif" its list entry shows (a received invoice's: the issuer's)
    std::optional<std::string> raw;  // the archive bytes, when given as such
    std::optional<std::string> id_solicitare, detalii;
    std::int64_t created_ms = 0;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  struct Code {
    std::string client_id, redirect_uri, challenge;
  };
  void route(Endpoint e, const httplib::Request& req, httplib::Response& res);
  void normal(Endpoint e, const httplib::Request& req, httplib::Response& res, std::unique_lock<std::mutex>& lk);
  void oauth_authorize(const httplib::Request& req, httplib::Response& res);
  void oauth_token(const httplib::Request& req, httplib::Response& res);
  void efactura(Endpoint e, const httplib::Request& req, httplib::Response& res, bool test_mode);
  void etransport(Endpoint e, const httplib::Request& req, httplib::Response& res, bool test_mode);
  void etva(const httplib::Request& req, httplib::Response& res);
  bool bearer_ok(const httplib::Request& req);
  std::string issue_tokens();
  std::string list_json(const std::string& cif, std::int64_t start_ms, std::int64_t end_ms,
                        const std::string& filtru, int page, bool paged, std::optional<bool> test_mode);
  std::string state_of(const std::string& index) const;
  // Counts one more query of `key` today; false when that is over `limit`.
  bool within_daily(std::map<std::pair<std::string, std::int64_t>, int>& counts, const std::string& key, int limit);
  std::string new_message_id();

  std::filesystem::path dir_;
  bool own_dir_ = false;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::uint64_t release_gen_ = 0;

  std::map<Endpoint, std::vector<Reply>> replies_;
  std::vector<Request> requests_;
  std::vector<std::pair<Endpoint, std::size_t>> request_endpoints_;
  std::map<std::string, int> upload_counts_;
  std::vector<Upload> uploads_;
  std::vector<Message> messages_;
  std::map<std::string, std::pair<std::string, std::vector<std::string>>> states_;
  std::string default_state_ = "ok";
  Duplicates duplicates_ = Duplicates::RefuseAtOnce;
  int status_limit_ = 100, download_limit_ = 10;
  std::map<std::pair<std::string, std::int64_t>, int> status_daily_, download_daily_;
  std::map<std::string, int> status_total_, download_total_;
  std::map<std::string, std::string> list_errors_;
  int page_size_ = 500;
  std::int64_t next_index_ = 3828;
  std::int64_t next_message_ = 4100000000;
  std::vector<EtUpload> et_uploads_;
  std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> et_states_;
  std::map<std::string, std::size_t> et_state_pos_;
  std::vector<std::string> et_default_states_ = {"ok"};
  bool et_list_shows_ = true, et_list_refs_ = true;
  int et_status_limit_ = 100, et_list_limit_ = 1000;
  int et_upload_requests_ = 0, et_list_queries_ = 0;
  std::map<std::string, int> et_status_total_;
  std::map<std::pair<std::string, std::int64_t>, int> et_status_daily_, et_list_daily_;
  std::int64_t next_et_index_ = 5001;
  std::optional<std::vector<std::pair<std::string, std::string>>> etva_entries_;

  std::optional<std::pair<std::string, std::string>> client_;
  std::int64_t expires_in_ = 3600;
  std::map<std::string, Code> codes_;
  std::set<std::string> access_tokens_, refresh_tokens_, rejected_, revoked_;
  std::string last_access_, last_refresh_;
  int token_requests_ = 0;
  std::int64_t token_seq_ = 0;
};

}  // namespace tavorin::fakes
