// The SPV intake's judgement of a supplier file fed arbitrary bytes as the
// XML of its archive: a file taken in as an invoice names its supplier's
// code and a readable total, and was read whole; any other is
// kept apart with a reason. The check of its total against its lines
// answers for any figures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "background/intake_checks.h"
#include "ubl/reader.h"

namespace bg = tavorin::background;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto summary = tavorin::ubl::parse_received_invoice_xml(bytes, "2026-01-15");
  const auto reason = bg::unreadable_reason(summary);
  if (reason) {
    if (reason->empty()) std::abort();
    return 0;
  }
  if (summary.read_error) std::abort();
  if (summary.issuer_cui == "NECUNOSCUT" || !summary.total_amount_valid) std::abort();
  if (const auto odd = bg::total_disagreement(summary); odd && odd->empty()) std::abort();
  return 0;
}
