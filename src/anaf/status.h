#pragma once
// The processing state of one upload (stareMesaj), and the reasons of a
// rejected one from its downloaded archive.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anaf/client.h"

namespace tavorin::anaf {

struct StatusResponse {
  std::string stare;  // "ok", "nok", "in prelucrare", "XML cu erori nepreluat de sistem", ...
  std::optional<std::string> descriere;
  std::optional<std::string> index_incarcare;
  std::optional<std::string> erori;          // the error texts, explained and joined with "; "
  std::optional<std::string> id_descarcare;  // the message id to download (ok: the index to store)
};

// GET base + "/FCTEL/rest/stareMesaj?id_incarcare=<index>". A reply that is
// only <Errors errorMessage=…> fails with the explained texts.
Result<StatusResponse> check_status(const AnafClient& c, std::string_view access_token, std::string_view upload_index);

// The reader of a 2xx body: the XML header or the JSON record.
Result<StatusResponse> parse_status_reply(std::string_view body);

// The explained reasons of a rejection archive (the ZIP of a "nok" upload:
// its XML entries' <Error errorMessage=…>), joined with "; "; none when the
// archive holds no such message.
std::optional<std::string> rejection_reason_from_archive(const std::string& zip_bytes);
// The raw error texts of such an archive, as ANAF wrote them.
std::vector<std::string> rejection_messages_from_archive(const std::string& zip_bytes);

}  // namespace tavorin::anaf
