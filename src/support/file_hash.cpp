/*
 * Computes SHA-256 digests with OpenSSL and writes them as hex, either in one call over bytes in
 * memory or in blocks over a file, so a large file is never held whole. The two report failure
 * differently: sha256_hex throws, file_sha256 returns nullopt.
 */
#include "support/file_hash.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace tavorin::support {

namespace {

std::string hex_of(const unsigned char* md, unsigned len) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(len * 2);
  for (unsigned i = 0; i < len; ++i) {
    // High half first, so the byte 0xAF becomes "af".
    hex += kHex[md[i] >> 4];
    hex += kHex[md[i] & 15];
  }
  return hex;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 indisponibil");
  return hex_of(md, len);
}

std::optional<std::pair<std::string, std::uint64_t>> file_sha256(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::uint64_t size = 0;
  unsigned char buf[64 * 1024];
  while (true) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
    if (n > 0) {
      EVP_DigestUpdate(ctx.get(), buf, n);
      size += n;
    }
    // A short read means end of file or an error, and ferror tells which. A file of exactly 64 KiB
    // fills the first read and ends on a second one of 0 bytes.
    if (n < sizeof buf) {
      if (std::ferror(f.get())) return std::nullopt;
      break;
    }
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return std::nullopt;
  return std::make_pair(hex_of(md, len), size);
}

}  // namespace tavorin::support
