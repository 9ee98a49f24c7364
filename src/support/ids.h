#pragma once
#include <string>
#include <string_view>

namespace tavorin {

// A new record identifier: a version 7 UUID (RFC 9562) as 36 lower-case
// characters. Identifiers made later by this process sort after earlier ones.
std::string new_id();

// The short form of a record id shown to people (payment-order numbers,
// transfer notes, journal references, toasts): its last eight hex digits.
// A version 7 id begins with its creation time, so the first eight are the
// same for every id made within about 50 days; the last eight are random.
// Hyphens are skipped; an id shorter than eight hex digits is given whole.
// `upper` upper-cases the digits for the places that print them that way.
std::string short_id(std::string_view id, bool upper = false);

// Fills `n` bytes from the operating system's cryptographic random source.
void random_bytes(void* out, std::size_t n);

// `n` random bytes from that source as 2n lower-case hex digits.
std::string random_hex(std::size_t n);

}  // namespace tavorin
