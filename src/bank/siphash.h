#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tavorin::bank {

// SipHash-1-3 (one compression round, three finalisation rounds) of `data`
// under the 128-bit key (k0, k1).
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view data);
// 16 lowercase hexadecimal digits, zero-padded.
std::string hex16(std::uint64_t v);
// The content hash of a statement file: SipHash-1-3 with zero keys over the
// byte count (unsigned 64-bit, little endian) followed by the bytes, as hex16.
std::string statement_content_hash(std::string_view bytes);

}  // namespace tavorin::bank
