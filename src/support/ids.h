#pragma once
#include <string>

namespace tavorin {

// A new record identifier: a version 7 UUID (RFC 9562) as 36 lower-case
// characters. Identifiers made later by this process sort after earlier ones.
std::string new_id();

// Fills `n` bytes from the operating system's cryptographic random source.
void random_bytes(void* out, std::size_t n);

}  // namespace tavorin
