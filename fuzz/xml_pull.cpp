// The pull reader of outside XML, fed arbitrary bytes. Besides not crashing
// it must end (Eof or Error) within one event per byte, keep its depth within
// the limit, report end tags that match their start tags, and hand out names
// and texts that lie inside the document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"
#include "support/xml_pull.h"

using tavorin::ubl::XmlPull;
namespace ubl = tavorin::ubl;

namespace {

void check_inside(std::string_view doc, std::string_view part) {
  if (part.empty()) return;
  if (part.data() < doc.data() || part.data() + part.size() > doc.data() + doc.size()) std::abort();
}

void check_resolved(std::string_view raw) {
  auto r = ubl::resolve_references(raw);
  if (!r) return;
  // Resolving only ever shortens a text or keeps it; a reference to a
  // character is valid UTF-8 however it was written.
  if (r->size() > raw.size()) std::abort();
  if (tavorin::text::valid_utf8(raw) && !tavorin::text::valid_utf8(*r)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view doc(reinterpret_cast<const char*>(data), size);
  XmlPull x(doc);
  std::vector<std::string> open;
  for (std::size_t events = 0;; ++events) {
    if (events > size + 1) std::abort();  // an event that reads nothing
    const auto ev = x.next();
    if (ev == XmlPull::Event::Eof) {
      if (!open.empty() || !x.error().empty()) std::abort();
      break;
    }
    if (ev == XmlPull::Event::Error) {
      if (x.error().empty() || x.next() != XmlPull::Event::Error) std::abort();
      break;
    }
    if (x.depth() > XmlPull::kMaxDepth) std::abort();
    switch (ev) {
      case XmlPull::Event::Start:
      case XmlPull::Event::Empty: {
        if (x.name().empty()) std::abort();
        check_inside(doc, x.name());
        if (ubl::local_part(x.name()).size() > x.name().size()) std::abort();
        for (const char* a : {"currencyID", "schemeID", "xmlns", "unitCode", "a"})
          if (auto v = x.attribute(a)) check_resolved(*v);
        if (ev == XmlPull::Event::Start) open.emplace_back(x.name());
        if (x.depth() != open.size()) std::abort();
        break;
      }
      case XmlPull::Event::End:
        if (open.empty() || open.back() != x.name()) std::abort();
        open.pop_back();
        if (x.depth() != open.size()) std::abort();
        break;
      case XmlPull::Event::Text:
      case XmlPull::Event::CData:
        check_inside(doc, x.raw_text());
        check_resolved(x.raw_text());
        (void)ubl::trim_xml_space(x.raw_text());
        break;
      default: break;
    }
  }
  return 0;
}
