#pragma once
// The answers of the authority's e-Transport service as they are read: the
// forms the service documents for a UIT and an upload index, and the readers
// of the upload's, the status's and the list's JSON bodies. Pure functions
// over the body text; the requests themselves are in etransport_api.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::etransport {

// The forms the service documents for what it answers. A UIT: 16 characters,
// 14 of the digits and capital letters without O, I, Z, S, G and B (they
// read like 0, 1, 2, 5, 6 and 8), then the last two digits of the sum of
// their character codes. An upload index: a whole number, 1 to 18 digits
// without a leading zero. A reply holding anything else is a failed reply:
// nothing of it is stored or put into an address.
bool uit_in_form(std::string_view uit);
bool index_in_form(std::string_view index);

// A body as the messages quote it: trimmed and cut to its first 300 characters.
std::string reply_excerpt(std::string_view body);

struct UploadOutcome {
  enum class Kind {
    Accepted,      // index and UIT given
    NotFiled,      // proved to have filed nothing: refused, never sent, another 4xx
    Unauthorized,  // HTTP 401
    Unknown,       // sent, answer lost or unreadable: the authority may hold it
  };
  Kind kind = Kind::Unknown;
  std::string index;
  std::optional<std::string> uit;
  std::string error;  // the Romanian text, "ANAF_UNAUTHORIZED" after 401
};
// The reader of a 2xx body: Accepted only with ExecutionStatus 0, an index
// and a UIT of the service's forms; NotFiled on the authority's
// errors or a non-zero ExecutionStatus; Unknown for anything else.
UploadOutcome read_upload_reply(std::string_view body);

struct StatusOutcome {
  enum class Kind { Ok, Nok, Processing, Unauthorized, Quota, Failed };
  Kind kind = Kind::Failed;
  std::string stare;
  std::string errors;  // the authority's messages, joined by "; "
};
// The reader of a status answer's body.
StatusOutcome read_status_reply(std::string_view body);

struct ListedDeclaration {
  std::string uit;
  std::string ref_decl;
  std::string id_incarcare;
  std::string data_creare;  // "yyyyMMddHHmmss"
  std::string tip_op;
  std::string data_transp;
  std::string nr_veh;
  // Its UIT (when given) and index are of the service's forms; an entry that
  // is not is never adopted, and a row it matches is not released on it.
  bool in_form = true;
};
struct ListOutcome {
  bool ok = false;       // a complete answer (an empty list included)
  bool unauthorized = false;
  bool quota = false;
  std::string error;
  std::vector<ListedDeclaration> declarations;
};
// The reader of a list answer's body.
ListOutcome read_list_reply(std::string_view body);

}  // namespace tavorin::etransport
