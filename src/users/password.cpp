/*
 * Turns passwords into Argon2id strings and checks typed passwords against stored ones. Hashing
 * uses the cost constants below, while a check takes its cost and salt from the stored string, so
 * hashes made with other costs still verify. Checks that reach Argon2 add to one process-wide
 * counter. The dummy hash goes through the same hashing path, so checking against it costs what a
 * freshly made hash costs.
 */
#include "users/password.h"

#include <argon2.h>

#include <array>
#include <atomic>
#include <mutex>

#include "error/app_error.h"
#include "support/base64.h"
#include "support/ids.h"

namespace tavorin::password {

namespace {

constexpr std::uint32_t kPasses = 2;
constexpr std::uint32_t kMemoryKib = 19456;
constexpr std::uint32_t kLanes = 1;
constexpr std::size_t kSaltLen = 16;
constexpr std::size_t kHashLen = 32;

std::atomic<std::uint64_t> verifications{0};

constexpr const char* kDummyText = "lighthouse-meadow-thunder";  // never a real password
constexpr const char* kFallbackHash =
    "$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
    "QmFzZTY0ZmFsbGJhY2toYXNodmFsdWVmb3JzaWduaW4";

}  // namespace

std::string hash_password(std::string_view password) {
  std::array<unsigned char, kSaltLen> salt{};
  try {
    random_bytes(salt.data(), salt.size());
  } catch (const std::exception& e) {
    throw AppError::other(std::string("password hash failed: ") + e.what());
  }
  const std::size_t len =
      argon2_encodedlen(kPasses, kMemoryKib, kLanes, kSaltLen, kHashLen, Argon2_id);
  std::string out(len, '\0');
  const int rc = argon2id_hash_encoded(kPasses, kMemoryKib, kLanes, password.data(), password.size(), salt.data(),
                                       salt.size(), kHashLen, out.data(), out.size());
  if (rc != ARGON2_OK) throw AppError::other(std::string("password hash failed: ") + argon2_error_message(rc));
  // argon2_encodedlen counts the terminating NUL, so the 98-byte buffer is cut back to 97
  // characters; verify_password refuses a string with a NUL inside.
  out.resize(out.find('\0') == std::string::npos ? out.size() : out.find('\0'));
  return out;
}

bool verify_password(std::string_view password, std::string_view stored) {
  if (stored.empty()) return false;
  // The library reads a C string and would ignore whatever follows a NUL.
  if (stored.find('\0') != std::string_view::npos) return false;
  argon2_type type;
  if (stored.starts_with("$argon2id$")) {
    type = Argon2_id;
  } else if (stored.starts_with("$argon2i$")) {
    type = Argon2_i;
  } else if (stored.starts_with("$argon2d$")) {
    type = Argon2_d;
  } else {
    return false;
  }
  // Only versions 16 and 19 exist; the library would take a missing field as 16.
  const auto vpos = stored.find("$v=");
  if (vpos != std::string_view::npos) {
    // In "$argon2id$v=19$m=..." vpos is 9 and vend 14, so two characters from position 12 give
    // "19". With no closing '$' the rest of the string is taken and compared.
    const auto vend = stored.find('$', vpos + 1);
    const auto v = stored.substr(vpos + 3, vend == std::string_view::npos ? vend : vend - vpos - 3);
    if (v != "16" && v != "19") return false;
  }
  const auto last = stored.rfind('$');
  const auto hash = support::base64_decode_unpadded(stored.substr(last + 1));
  if (!hash || hash->size() < 10 || hash->size() > 64) return false;
  const std::string encoded(stored);
  // Strings refused above are not counted. Relaxed order is enough because no other data depends
  // on the counter.
  verifications.fetch_add(1, std::memory_order_relaxed);
  // argon2_verify recomputes with the settings of the string and compares in
  // constant time; any parse failure comes back as an error code.
  return argon2_verify(encoded.c_str(), password.data(), password.size(), type) == ARGON2_OK;
}

std::uint64_t verification_count() { return verifications.load(std::memory_order_relaxed); }

const std::string& dummy_password_hash() {
  static std::once_flag once;
  static std::string kept;
  // Callers arriving together wait for one hash. Catching everything matters: an exception leaving
  // the lambda would make call_once run it again on the next call.
  std::call_once(once, [] {
    try {
      kept = hash_password(kDummyText);
    } catch (...) {
      kept = kFallbackHash;
    }
  });
  return kept;
}

}  // namespace tavorin::password
