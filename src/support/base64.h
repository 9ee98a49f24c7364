#pragma once
// Base64 of RFC 4648 (alphabet A-Z a-z 0-9 + /), done by OpenSSL. The decoders
// are strict: they take exactly what the encoder gives, no white space, no
// line breaks and no other alphabet.
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::support {

// The padded text of `bytes` ("TWFu", "TQ==").
std::string base64_encode(std::string_view bytes);

// The bytes of a padded text, or none when its length is not a multiple of 4,
// a character lies outside the alphabet, or "=" stands anywhere but in the last
// one or two places.
std::optional<std::string> base64_decode(std::string_view text);

// The same for a text written without its padding (the fields of a PHC hash
// string): none also for a length that no encoding gives (4k + 1).
std::optional<std::string> base64_decode_unpadded(std::string_view text);

}  // namespace tavorin::support
