#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tavorin::support {

// The SHA-256 of a whole file as 64 lowercase hex characters, with its size in
// bytes; none when the file cannot be read.
std::optional<std::pair<std::string, std::uint64_t>> file_sha256(const std::string& path);

}  // namespace tavorin::support
