// Base64 through OpenSSL: what the encoder writes, what the strict decoders
// take back, and what they refuse that OpenSSL alone would let through.
#include <gtest/gtest.h>

#include <random>

#include "support/base64.h"

using namespace tavorin;
using support::base64_decode;
using support::base64_decode_unpadded;
using support::base64_encode;

TEST(Base64, KnownTextsAndRoundTrips) {
  // The test vectors of RFC 4648, section 10.
  const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(base64_encode(plain), coded);
    EXPECT_EQ(base64_decode(coded), plain);
  }
  std::mt19937 rng(7);
  for (std::size_t n = 0; n < 200; ++n) {
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    const std::string coded = base64_encode(bytes);
    EXPECT_EQ(coded.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(base64_decode(coded), bytes) << n;
    std::string bare = coded;
    while (!bare.empty() && bare.back() == '=') bare.pop_back();
    EXPECT_EQ(base64_decode_unpadded(bare), bytes) << n;
  }
  EXPECT_EQ(base64_encode(std::string("\0\xff\x10", 3)), "AP8Q");
  EXPECT_EQ(base64_encode("\xfb\xff"), "+/8=");
}

TEST(Base64, RefusesWhatTheEncoderNeverWrites) {
  for (const char* bad : {"Zm9", "Zm9vY", "Zm9v=mFy", "Zg=a", "Z===", "====", "=Zm9", "Zm9v YmFy", " Zm9v", "Zm9v\n",
                          "Zm9v\r\n", "Zm-v", "Zm_v", "Zm9v\tYmFy", "Zm9v=", "Zm9vYmFy===="}) {
    EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(base64_decode(std::string("Zm\0v", 4)), std::nullopt);
  EXPECT_EQ(base64_decode(std::string("Zm9v\0\0\0\0", 8)), std::nullopt);
  for (const char* bad : {"Z", "Zm9vY", "Zg==", "Zg=", "Zm 9", "Zm-v"})
    EXPECT_EQ(base64_decode_unpadded(bad), std::nullopt) << bad;
  // The fields of a PHC hash string decode to their byte lengths.
  EXPECT_EQ(base64_decode_unpadded("c2FsdHNhbHRzYWx0c2FsdA")->size(), 16u);
  EXPECT_EQ(base64_decode_unpadded("QmFzZTY0ZmFsbGJhY2toYXNodmFsdWVmb3JzaWduaW4")->size(), 32u);
}
