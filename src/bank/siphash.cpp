/*
 * Computes SipHash-1-3, a keyed 64-bit hash, and writes it as hexadecimal text. Both public hashes
 * go through hash_pieces, which mixes the message into State in blocks of eight bytes and closes
 * with the tail and the length.
 */
#include "bank/siphash.h"

#include <cstring>

namespace tavorin::bank {
namespace {

// `b` must lie between 1 and 63, as a shift by 64 is undefined.
inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct State {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  void compress(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// Reads byte by byte, so the result does not depend on the machine's byte order or on alignment;
// `n` is at most 8.
inline std::uint64_t load_le(const unsigned char* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

// Feeds a message given in two pieces (the content hash puts the length
// before the bytes without copying them).
std::uint64_t hash_pieces(std::uint64_t k0, std::uint64_t k1, std::string_view a, std::string_view b) {
  State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
          k1 ^ 0x7465646279746573ULL};
  const std::uint64_t total = a.size() + b.size();
  unsigned char buf[8];
  std::size_t fill = 0;
  auto feed = [&](std::string_view piece) {
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    std::size_t n = piece.size();
    // Completes a block left partly filled by the piece before, so the split between pieces does
    // not affect the hash.
    while (fill != 0 && n > 0) {
      buf[fill++] = *p++;
      --n;
      if (fill == 8) {
        s.compress(load_le(buf, 8));
        fill = 0;
      }
    }
    while (n >= 8) {
      s.compress(load_le(p, 8));
      p += 8;
      n -= 8;
    }
    while (n > 0) {
      buf[fill++] = *p++;
      --n;
    }
  };
  feed(a);
  feed(b);
  // At most seven tail bytes remain, so the top byte is free for the length modulo 256: 258 bytes
  // store 2.
  std::uint64_t last = load_le(buf, fill) | (total << 56);
  s.compress(last);
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view data) {
  return hash_pieces(k0, k1, data, {});
}

std::string hex16(std::uint64_t v) {
  static const char* digits = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = digits[v & 0xf];
    v >>= 4;
  }
  return out;
}

std::string statement_content_hash(std::string_view bytes) {
  char len[8];
  const std::uint64_t n = bytes.size();
  for (int i = 0; i < 8; ++i) len[i] = static_cast<char>((n >> (8 * i)) & 0xff);
  return hex16(hash_pieces(0, 0, std::string_view(len, 8), bytes));
}

}  // namespace tavorin::bank
