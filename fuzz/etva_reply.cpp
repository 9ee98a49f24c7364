// The reader of the e-TVA statement's answer (a ZIP archive of JSON files)
// fed arbitrary bytes: it answers the archive's JSON entries, whole UTF-8
// texts within the limits, or refuses with AppError Other, never anything
// else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "declarations/vat/etva_archive.h"
#include "error/app_error.h"
#include "support/text.h"

namespace decl = tavorin::decl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const auto files = decl::etva_json_files(bytes);
    if (files.empty() || files.size() > decl::kEtvaMaxEntries) std::abort();
    std::size_t total = 0;
    for (const auto& f : files) {
      total += f.json.size();
      if (!tavorin::text::valid_utf8(f.json)) std::abort();
      const std::string lower = tavorin::text::ascii_lower(f.name);
      if (!lower.ends_with(".json")) std::abort();
    }
    if (total > decl::kEtvaMaxUnpacked) std::abort();
    // Entry names are raw bytes: the answer goes out as the bridge writes it.
    (void)tavorin::compact(decl::etva_files_json(files));
  } catch (const tavorin::AppError& e) {
    if (e.kind() != tavorin::AppError::Kind::Other || e.text().empty()) std::abort();
  }
  return 0;
}
