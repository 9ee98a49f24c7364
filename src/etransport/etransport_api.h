#pragma once
// The authority's e-Transport REST service: the upload of a declaration, the
// status of an upload and the list of the company's declarations, all under
// the production or test API base, with the company's bearer token.
//   POST {base}/ETRANSPORT/ws/v1/upload/ETRANSP/{cui}/2   (application/xml)
//   GET  {base}/ETRANSPORT/ws/v1/stareMesaj/{index}
//   GET  {base}/ETRANSPORT/ws/v1/lista/{zile}/{cui}        (1 to 60 days)
// Every answer is JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anaf/client.h"

namespace tavorin::etransport {

// The company code in the address: trimmed, a leading "RO"/"ro" removed, trimmed again.
std::string address_code(std::string_view cui);

struct UploadOutcome {
  enum class Kind {
    Accepted,      // index (and UIT) given
    NotFiled,      // proved to have filed nothing: refused, never sent, another 4xx
    Unauthorized,  // HTTP 401
    Unknown,       // sent, answer lost or unreadable: the authority may hold it
  };
  Kind kind = Kind::Unknown;
  std::string index;
  std::optional<std::string> uit;
  std::string error;  // the Romanian text, "ANAF_UNAUTHORIZED" after 401
};

UploadOutcome upload_etransport(const anaf::AnafClient& c, const std::string& xml, std::string_view token,
                                std::string_view cui);
// The reader of a 2xx body (for tests): Accepted, NotFiled or Unknown.
UploadOutcome read_upload_reply(std::string_view body);

struct StatusOutcome {
  enum class Kind { Ok, Nok, Processing, Unauthorized, Quota, Failed };
  Kind kind = Kind::Failed;
  std::string stare;
  std::string errors;  // the authority's messages, joined by "; "
};
StatusOutcome upload_status(const anaf::AnafClient& c, std::string_view token, std::string_view index);

struct ListedDeclaration {
  std::string uit;
  std::string ref_decl;
  std::string id_incarcare;
  std::string data_creare;  // "yyyyMMddHHmmss"
  std::string tip_op;
  std::string data_transp;
  std::string nr_veh;
};
struct ListOutcome {
  bool ok = false;       // a complete answer (an empty list included)
  bool unauthorized = false;
  bool quota = false;
  std::string error;
  std::vector<ListedDeclaration> declarations;
};
ListOutcome list_declarations(const anaf::AnafClient& c, std::string_view token, std::string_view cui, int days);

}  // namespace tavorin::etransport
