// The readers of the e-Transport service's answers (the upload, the status
// of an upload, the list of the company's declarations) fed arbitrary bytes.
// An upload answer read as accepted holds an index and (when any) a UIT of
// the service's forms; a listed entry marked in form holds only such values;
// a status is "ok" or "nok" only when the answer says so.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "etransport/replies.h"

namespace et = tavorin::etransport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);

  const et::UploadOutcome up = et::read_upload_reply(body);
  if (up.kind == et::UploadOutcome::Kind::Accepted) {
    if (!et::index_in_form(up.index) || !up.error.empty()) std::abort();
    if (up.uit && !et::uit_in_form(*up.uit)) std::abort();
  } else {
    if (up.error.empty() || !up.index.empty() || up.uit) std::abort();
    if (up.kind == et::UploadOutcome::Kind::Unauthorized) std::abort();  // a 2xx body never says 401
  }

  const et::StatusOutcome st = et::read_status_reply(body);
  if (st.kind == et::StatusOutcome::Kind::Ok && st.stare != "ok") std::abort();
  if (st.kind == et::StatusOutcome::Kind::Nok && (st.stare.empty() || st.errors.empty())) std::abort();

  const et::ListOutcome list = et::read_list_reply(body);
  if (!list.ok && !list.declarations.empty()) std::abort();
  for (const auto& d : list.declarations)
    if (d.in_form && ((!d.uit.empty() && !et::uit_in_form(d.uit)) ||
                      (!d.id_incarcare.empty() && !et::index_in_form(d.id_incarcare))))
      std::abort();
  return 0;
}
