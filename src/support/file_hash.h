#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavorin::support {

// The SHA-256 of a whole file as 64 lowercase hex characters, with its size in
// bytes; none when the file cannot be read.
std::optional<std::pair<std::string, std::uint64_t>> file_sha256(const std::string& path);

// The SHA-256 of `bytes` as 64 lowercase hex characters.
std::string sha256_hex(std::string_view bytes);

}  // namespace tavorin::support
