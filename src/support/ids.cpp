#include "support/ids.h"

#include <openssl/rand.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>

#include "support/clock.h"

namespace tavorin {

void random_bytes(void* out, std::size_t n) {
  if (RAND_bytes(static_cast<unsigned char*>(out), static_cast<int>(n)) != 1)
    throw std::runtime_error("random source unavailable");
}

namespace {
// The random tail of new ids, drawn from the same source a block at a time:
// a month's generation makes some 150,000 ids, and one call of the source for
// each of their four bytes was a tenth of its work.
std::uint32_t next_random_word() {
  constexpr std::size_t kWords = 256;
  thread_local std::uint32_t block[kWords];
  thread_local std::size_t left = 0;
  if (left == 0) {
    random_bytes(block, sizeof block);
    left = kWords;
  }
  return block[--left];
}
}  // namespace

std::string random_hex(std::size_t n) {
  std::string bytes(n, '\0');
  random_bytes(bytes.data(), n);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (unsigned char c : bytes) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

std::string short_id(std::string_view id, bool upper) {
  std::string digits;
  for (auto it = id.rbegin(); it != id.rend() && digits.size() < 8; ++it) {
    char c = *it;
    if (c == '-') continue;
    if (upper && c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    digits.insert(digits.begin(), c);
  }
  return digits;
}

namespace {
constexpr std::uint64_t kCounterBits = 42;
constexpr std::uint64_t kCounterLimit = std::uint64_t{1} << kCounterBits;

std::uint64_t seed_counter() {
  std::uint64_t r = 0;
  random_bytes(&r, sizeof r);
  return r & ((std::uint64_t{1} << 41) - 1);  // top bit stays 0: room to count up
}
}  // namespace

std::string new_id() {
  static std::mutex mu;
  static std::uint64_t last_ms = 0;
  static std::uint64_t counter = 0;

  std::uint64_t ms = static_cast<std::uint64_t>(now_unix_millis());
  std::uint64_t ctr;
  {
    std::lock_guard lk(mu);
    if (ms > last_ms) {
      last_ms = ms;
      counter = seed_counter();
    } else {
      // Same millisecond, or the clock went back: keep counting from the last value.
      ++counter;
      if (counter >= kCounterLimit) {
        ++last_ms;
        counter = seed_counter();
      }
    }
    ms = last_ms;
    ctr = counter;
  }
  const std::uint32_t rnd = next_random_word();

  unsigned char b[16];
  for (int i = 0; i < 6; ++i) b[i] = static_cast<unsigned char>(ms >> (8 * (5 - i)));
  const std::uint64_t hi12 = (ctr >> 30) & 0xFFF;
  const std::uint64_t lo30 = ctr & 0x3FFFFFFF;
  b[6] = static_cast<unsigned char>(0x70 | (hi12 >> 8));
  b[7] = static_cast<unsigned char>(hi12 & 0xFF);
  b[8] = static_cast<unsigned char>(0x80 | ((lo30 >> 24) & 0x3F));
  b[9] = static_cast<unsigned char>(lo30 >> 16);
  b[10] = static_cast<unsigned char>(lo30 >> 8);
  b[11] = static_cast<unsigned char>(lo30);
  b[12] = static_cast<unsigned char>(rnd >> 24);
  b[13] = static_cast<unsigned char>(rnd >> 16);
  b[14] = static_cast<unsigned char>(rnd >> 8);
  b[15] = static_cast<unsigned char>(rnd);

  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(hex[b[i] >> 4]);
    out.push_back(hex[b[i] & 15]);
  }
  return out;
}

}  // namespace tavorin
