// The reader of e-Factura's status answer (stareMesaj) fed arbitrary bytes.
// An answer it takes holds a documented state, and an index and a download
// id (when any) of the service's forms: they are stored and asked for again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "anaf/replies.h"
#include "anaf/status.h"

namespace anaf = tavorin::anaf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto r = anaf::parse_status_reply(body);
  if (!r.ok()) {
    if (r.error().empty()) std::abort();
    return 0;
  }
  if (!anaf::upload_state_in_form(r->stare)) std::abort();
  if (r->index_incarcare && !anaf::upload_index_in_form(*r->index_incarcare)) std::abort();
  if (r->id_descarcare && !anaf::message_id_in_form(*r->id_descarcare)) std::abort();
  return 0;
}
