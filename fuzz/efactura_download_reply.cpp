// The reader of e-Factura's download answer fed arbitrary bytes: the ZIP
// bytes unchanged within the cap, or a reason; and the reasons of a rejection
// read from whatever archive it let through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "anaf/replies.h"
#include "anaf/status.h"

namespace anaf = tavorin::anaf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const auto r = anaf::read_download_reply(body);
  if (!r.ok()) {
    if (r.error().empty()) std::abort();
    return 0;
  }
  if (r.value() != body || !body.starts_with("PK") || body.size() > anaf::kMaxReplyBytes) std::abort();
  for (const auto& m : anaf::rejection_messages_from_archive(r.value()))
    if (m.size() > body.size() * 8 + 64) std::abort();  // nothing grows beyond the bounded entries
  return 0;
}
