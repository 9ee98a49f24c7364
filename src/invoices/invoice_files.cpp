/*
 * Hashes the file again and compares the result with the recorded digest and size, returning a
 * fixed status text.
 */
#include "invoices/invoice_files.h"

#include "support/file_hash.h"

namespace tavorin::invoicing {

const char* check_invoice_file(const std::optional<std::string>& path, const std::optional<std::string>& digest,
                               const std::optional<std::int64_t>& size) {
  if (!path || path->empty()) return "not_applicable";
  if (!digest || !size) return "not_fingerprinted";
  const auto got = support::file_sha256(*path);
  if (!got) return "missing";
  // The sign test must precede the cast, which would turn -1 into a huge unsigned size.
  if (got->first == *digest && *size >= 0 && got->second == static_cast<std::uint64_t>(*size)) return "ok";
  return "corrupted";
}

}  // namespace tavorin::invoicing
