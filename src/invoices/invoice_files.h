#pragma once
// The state of a document file an invoice row names, against the fingerprint
// recorded when it was written.
#include <cstdint>
#include <optional>
#include <string>

namespace tavorin::invoicing {

// "not_applicable" (no path), "not_fingerprinted" (no recorded digest or
// size), "missing" (the file cannot be read), "ok" (same SHA-256 and size) or
// "corrupted".
const char* check_invoice_file(const std::optional<std::string>& path, const std::optional<std::string>& digest,
                               const std::optional<std::int64_t>& size);

}  // namespace tavorin::invoicing
