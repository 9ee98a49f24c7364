#pragma once
// One upload of an invoice's XML, with its outcome sorted by what it proves
// about the authority's side: filed (an index, also one the authority names
// for an earlier filing of the same invoice), certainly not filed, or unknown.
// Only 429 is sent again here; a refused token is answered by the caller.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::anaf {

struct UploadTarget {
  std::string base;  // the e-Factura API base (test or production)
};
// The base chosen by the test flag; throws std::runtime_error when no pinned,
// timed client can be built.
UploadTarget upload_target(bool test_mode);

struct UploadOutcome {
  enum Kind {
    Index,         // filed: `index`
    AlreadyFiled,  // refused as sent before "cu index=N": `index` is that N
    NotFiled,      // no connection, TLS or pin refusal, ExecutionStatus="1", another 4xx, 429 to the end: `text`
    Unauthorized,  // 401: nothing filed, the token was refused
    Unknown,       // time-out, reset, 5xx, unreadable 2xx: the authority may have it; `text`
  } kind = Unknown;
  std::string index;
  std::string text;
};

UploadOutcome upload_invoice_once(const UploadTarget& target, const std::string& xml, const std::string& token,
                                  const std::string& cui);

// The index named by an ExecutionStatus="1" refusal "a mai fost transmisa
// anterior cu index=N"; empty when the text names none.
std::string previously_filed_index(std::string_view error_text);

// The company's sent invoices in the SPV between two instants (Unix
// milliseconds): every page of the paged list with filtru=T. `complete` only
// when every page was listed without an error.
struct SentMessage {
  std::string id;                         // the download id
  std::optional<std::string> upload_id;   // id_solicitare: the upload index
  std::string tip;
  std::string data_creare;
};
struct SentListing {
  bool complete = false;
  bool unauthorized = false;
  std::vector<SentMessage> messages;
  std::string error;
};
SentListing list_sent_messages(const UploadTarget& target, const std::string& token, const std::string& cui,
                               std::int64_t start_ms, std::int64_t end_ms);

struct Download {
  bool ok = false;
  bool unauthorized = false;
  std::string bytes;
  std::string error;
};
Download download_message(const UploadTarget& target, const std::string& token, const std::string& id);

}  // namespace tavorin::anaf
