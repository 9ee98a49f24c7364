// The reader of e-Factura's upload answer fed arbitrary bytes. An answer read
// as filed holds an upload index of the service's form and nothing else; any
// other answer is a refusal or an unknown outcome with a reason, never both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "anaf/replies.h"
#include "anaf/upload.h"
#include "support/text.h"

namespace anaf = tavorin::anaf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const anaf::UploadResult r = anaf::parse_upload_reply(body);
  using K = anaf::UploadError::Kind;
  if (r.ok) {
    if (!anaf::upload_index_in_form(r.index) || !r.error.text.empty()) std::abort();
    return 0;
  }
  if (!r.index.empty() || r.error.text.empty()) std::abort();
  if (r.error.kind != K::Refused && r.error.kind != K::Unreadable) std::abort();
  // An unreadable answer may have been filed: it is never taken as a refusal.
  if (r.error.kind == K::Unreadable && r.error.nothing_filed()) std::abort();
  if (r.error.kind == K::Unreadable && !r.error.messages.empty()) std::abort();
  if (r.error.kind == K::Unreadable && !tavorin::text::valid_utf8(r.error.text)) std::abort();
  return 0;
}
