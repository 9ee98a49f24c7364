// The reading of a backup archive for its restore, fed arbitrary bytes: the
// archive is opened within its limits, its directory planned (names, links,
// encryption, sizes, the database entry), and every planned entry unpacked
// into nothing. Only the refusals of the plan (AppError) and of the reader
// (ZipError) may come out; a plan never names an unsafe entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archive/restore_plan.h"
#include "error/app_error.h"

namespace archive = tavorin::archive;
namespace support = tavorin::support;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  support::ZipLimits limits;
  limits.max_entries = 4096;
  limits.max_total_bytes = 1 << 20;
  try {
    support::ZipReader zip(bytes, limits);
    const archive::RestorePlan plan = archive::plan_restore(zip, std::uint64_t{1} << 40, size);
    for (const auto& e : plan.entries) {
      if (archive::unsafe_entry_name(zip.name(e.index))) std::abort();
      if (e.rest.empty()) std::abort();
      try {
        zip.read_to(e.index, [](std::string_view) {});
      } catch (const support::ZipError&) {
      }
    }
  } catch (const support::ZipError&) {
  } catch (const tavorin::AppError&) {
  }
  return 0;
}
