// The reader of the BNR reference-rate feed fed arbitrary bytes, asked for a
// few currencies and dates. A rate it answers comes from a whole feed
// document, lies in the sane range and was published on or before the date
// asked; a document that is no feed document answers neither a rate nor a
// bad value; the publication before the chosen one comes before it; the two
// readers agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fx/bnr_feed.h"

namespace fx = tavorin::fx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  static const struct {
    const char* currency;
    const char* date;
  } asks[] = {{"EUR", "2026-01-30"}, {"huf", "2026-12-31"}, {"XAU", "2025-01-02"}};
  for (const auto& a : asks) {
    const fx::BnrReading r = fx::read_bnr_feed(xml, a.currency, a.date);
    if (r.rate && r.bad_value) std::abort();
    if (!r.usable && (r.rate || r.bad_value)) std::abort();
    if (r.rate) {
      if (!fx::bnr_rate_in_range(r.rate->rate)) std::abort();
      if (r.rate->published.empty() || r.rate->published > std::string_view(a.date)) std::abort();
      if (!r.publishes_by) std::abort();
    }
    // The publication a rate is held to comes before it, with a sane rate of its own.
    if (r.neighbour) {
      if (!r.rate || !(r.neighbour->published < r.rate->published)) std::abort();
      if (!fx::bnr_rate_in_range(r.neighbour->rate)) std::abort();
    }
    const auto parsed = fx::parse_bnr_xml(xml, a.currency, a.date);
    if (parsed.has_value() != r.rate.has_value()) std::abort();
    if (parsed && parsed->rate != r.rate->rate) std::abort();
  }
  return 0;
}
