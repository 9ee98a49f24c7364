// The company tokens in the credential store: chunking, the generation that
// keeps a half-done store from mixing chunks, and the two older layouts.
#include <gtest/gtest.h>

#include <map>

#include "anaf/token_keychain.h"
#include "platform/credentials.h"

using namespace tavorin;
using anaf::TokenBundle;

namespace {

// A memory store that refuses writes after `writes_left` of them.
class FlakyStore final : public platform::MemoryCredentialStore {
 public:
  // Only calls made through the virtual function are counted. The limit is tested before it is
  // lowered, so with writes_left at 4 four writes pass and the fifth throws before anything is
  // stored. A negative value skips both tests.
  void write(const std::string& s, const std::string& a, const std::string& v) override {
    if (writes_left == 0) throw platform::FacilityError("store locked");
    if (writes_left > 0) --writes_left;
    MemoryCredentialStore::write(s, a, v);
  }
  // Copies the entries under the lock and keys them by account alone, so tests can walk the result
  // while the store changes.
  std::map<std::string, std::string> entries() {
    std::lock_guard lk(mu_);
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : entries_) out[k.second] = v;
    return out;
  }
  int writes_left = -1;  // -1: no limit
};

class TokenStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_shared<FlakyStore>();
    platform::set_credential_store(store);
  }
  void TearDown() override { platform::set_credential_store(nullptr); }
  // The qualified call bypasses the override above, so seeding a test neither uses up writes_left
  // nor throws because of it.
  void put(const std::string& account, const std::string& text) { store->MemoryCredentialStore::write("rovendra", account, text); }
  // The meta's generation as stored.
  std::string generation(const std::string& id) {
    // The text is copied out because the map from entries() is a temporary that dies at the end of
    // this statement.
    auto meta = store->entries().at(id);
    auto p = meta.find("\"generation\":\"");
    // The searched marker is 14 characters long and the generation after it 16. This works only
    // for ids written by store_token_bundle, as the older layouts carry no generation.
    return meta.substr(p + 14, 16);
  }
  // Tests keep this pointer to the registered store so that they can change writes_left between
  // calls.
  std::shared_ptr<FlakyStore> store;
  const std::string id = "c0ffee00-0000-4000-8000-000000000001";
};

TEST_F(TokenStoreTest, LongTokenIsCutInto2000ByteChunksUnderOneGenerationAndLoadsBack) {
  const TokenBundle b{std::string(4500, 'a'), "r", 1797332400};
  anaf::store_token_bundle(b, id);
  const auto g = generation(id);
  const auto e = store->entries();
  const std::string key = id + "::" + g + "::at";
  EXPECT_EQ(e.at(key + "::n"), "3");
  EXPECT_EQ(e.at(key + "::0").size(), 2000u);
  EXPECT_EQ(e.at(key + "::1").size(), 2000u);
  EXPECT_EQ(e.at(key + "::2").size(), 500u);
  // The whole text is compared, so field order and spacing are fixed too.
  EXPECT_EQ(e.at(id), R"({"expires_at":1797332400,"chunked":true,"generation":")" + g + "\"}");
  EXPECT_EQ(anaf::load_token_bundle(id), b);
}

TEST_F(TokenStoreTest, ChunksNeverSplitACharacter) {
  // "ă" is two bytes; placed at bytes 1999-2000 it goes whole into the second chunk.
  const std::string token = std::string(1999, 'x') + "ă" + std::string(10, 'y');
  // A cut at byte 2000 would separate the two bytes of "ă", so the first chunk ends one byte early
  // and the second holds 2 + 10 = 12 bytes.
  const auto chunks = anaf::split_token_chunks(token);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].size(), 1999u);
  EXPECT_EQ(chunks[0] + chunks[1], token);
  EXPECT_TRUE(anaf::split_token_chunks("").empty());
}

TEST_F(TokenStoreTest, EmptyRefreshTokenIsStoredAsCountZeroAndTheBundleLoadsAsNone) {
  anaf::store_token_bundle({"at", "", 5}, id);
  EXPECT_EQ(store->entries().at(id + "::" + generation(id) + "::rt::n"), "0");
  EXPECT_EQ(anaf::load_token_bundle(id), std::nullopt);
}

// New chunks go under a new generation and the meta is written last. Until then the meta still
// names the old generation, so loading finds the old chunks untouched.
TEST_F(TokenStoreTest, AStoreThatStopsHalfWayLeavesThePreviousBundleWhole) {
  const TokenBundle old{std::string(4500, 'o'), std::string(2500, 'p'), 100};
  anaf::store_token_bundle(old, id);
  // Every number of writes that lets the new store start but not finish.
  for (int allowed = 0; allowed < 7; ++allowed) {
    store->writes_left = allowed;
    EXPECT_THROW(anaf::store_token_bundle({std::string(4100, 'n'), std::string(2100, 'q'), 200}, id),
                 anaf::TokenStoreError)
        << allowed;
    store->writes_left = -1;
    EXPECT_EQ(anaf::load_token_bundle(id), old) << "after " << allowed << " writes";
  }
  // The next complete store wins, and the chunks of the generation it replaced are gone.
  const std::string before = generation(id);
  const TokenBundle fresh{"n2", "q2", 300};
  anaf::store_token_bundle(fresh, id);
  EXPECT_EQ(anaf::load_token_bundle(id), fresh);
  for (const auto& [account, _] : store->entries()) EXPECT_EQ(account.find(before), std::string::npos) << account;
}

TEST_F(TokenStoreTest, StoreErrorsNameTheStep) {
  store->writes_left = 0;
  try {
    anaf::store_token_bundle({"a", "r", 1}, id);
    FAIL();
  } catch (const anaf::TokenStoreError& e) {
    // The account contains a generation that differs per store, so the start and the end of the
    // message are checked separately. rfind with position 0 tests for a prefix.
    EXPECT_EQ(std::string(e.what()).rfind("keychain write '" + id + "::", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("': store locked"), std::string::npos) << e.what();
  }
  // Each one-byte token takes two writes, one chunk and its count, so the fifth write is the meta.
  store->writes_left = 4;  // both tokens, not the meta
  try {
    anaf::store_token_bundle({"a", "r", 1}, id);
    FAIL();
  } catch (const anaf::TokenStoreError& e) {
    EXPECT_STREQ(e.what(), "keychain write meta: store locked");
  }
}

// This layout has no generation in the meta or in the account names. Counts may have blanks around
// them or a plus sign: " 3 " reads as 3 and "+1" as 1.
TEST_F(TokenStoreTest, OlderChunkedLayoutIsReadAndReplacedByTheNextStore) {
  put(id, R"({"expires_at":77,"chunked":true})");
  put(id + "::at::n", " 3 ");
  put(id + "::at::0", "A0");
  put(id + "::at::1", "A1");
  put(id + "::at::2", "A2");
  put(id + "::at::3", "stale");  // above the count: ignored
  put(id + "::rt::n", "+1");
  put(id + "::rt::0", "R0");
  EXPECT_EQ(anaf::load_token_bundle(id), (TokenBundle{"A0A1A2", "R0", 77}));

  anaf::store_token_bundle({"new", "newr", 88}, id);
  EXPECT_EQ(anaf::load_token_bundle(id), (TokenBundle{"new", "newr", 88}));
  // New accounts have the generation between the id and "::at", so this prefix matches only the
  // older layout, including the stale chunk 3.
  for (const auto& [account, _] : store->entries()) EXPECT_NE(account.rfind(id + "::at", 0), 0u) << account;
}

// A valid count is binding: "0" means no token, and "3" with chunk 1 absent gives nothing instead
// of a shortened token. With no count, or one like "3x" or "-3", reading runs from chunk 0 to the
// first absent one, so "A0" results when chunk 1 is absent although chunk 2 exists.
TEST_F(TokenStoreTest, CountsThatAreNotNumbersSwitchToReadingChunksUntilTheFirstGap) {
  struct Case {
    const char* count;  // nullptr: no count entry
    bool chunk1;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {nullptr, true, "A0A1A2"}, {nullptr, false, "A0"}, {"3x", true, "A0A1A2"}, {"-3", true, "A0A1A2"},
      {"0", true, std::nullopt}, {"3", false, std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh store for each case, or chunk 1 of an earlier case would fill the gap that a later
    // one needs.
    store = std::make_shared<FlakyStore>();
    platform::set_credential_store(store);
    put(id, R"({"expires_at":1,"chunked":true})");
    if (c.count) put(id + "::at::n", c.count);
    put(id + "::at::0", "A0");
    if (c.chunk1) put(id + "::at::1", "A1");
    put(id + "::at::2", "A2");
    // The refresh token never has a count here and is present in each case, so only the access
    // token decides the result.
    put(id + "::rt::0", "R");
    auto b = anaf::load_token_bundle(id);
    EXPECT_EQ(b ? std::optional(b->access_token) : std::nullopt, c.want) << (c.count ? c.count : "none");
  }
}

// Tokens are taken from the meta itself when "chunked" is absent or false. The expiry must be a
// JSON integer: "9", 9.5 and even 9.0 make the bundle load as nothing.
TEST_F(TokenStoreTest, MetaTextsThatLoadAsNothingOrAsTheLegacyBundle) {
  struct Case {
    const char* meta;
    std::optional<TokenBundle> want;
  };
  const Case cases[] = {
      {R"({"access_token":"la","refresh_token":"lr","expires_at":9})", TokenBundle{"la", "lr", 9}},
      {R"({"access_token":"la","refresh_token":"lr","expires_at":9,"chunked":false})", TokenBundle{"la", "lr", 9}},
      {R"({"expires_at":9})", std::nullopt},
      {R"({"expires_at":9,"chunked":true})", std::nullopt},  // no chunks anywhere
      {R"({"expires_at":"9","chunked":true})", std::nullopt},
      {R"({"expires_at":9.5,"chunked":true})", std::nullopt},
      {R"({"access_token":"la","refresh_token":"lr","expires_at":9.0})", std::nullopt},
      {"not json", std::nullopt},
      {"[]", std::nullopt},
  };
  for (const auto& c : cases) {
    store = std::make_shared<FlakyStore>();
    platform::set_credential_store(store);
    put(id, c.meta);
    // Chunks of the older layout beside a legacy text are not read.
    put(id + "::at::0", "chunk");
    EXPECT_EQ(anaf::load_token_bundle(id), c.want) << c.meta;
    EXPECT_EQ(store->entries().at(id), c.meta) << "loading never writes";
  }
}

TEST_F(TokenStoreTest, DeleteRemovesEveryLayoutAndStaleChunks) {
  put(id + "::at::0", "old0");
  put(id + "::at::1", "old1");
  // Chunks 2 to 4 are absent, so a delete that stopped at the first gap, as loading without a
  // count does, would leave this one behind.
  put(id + "::at::5", "beyond a gap of three");
  put(id + "::rt::0", "oldr");
  anaf::store_token_bundle({std::string(4500, 'a'), "r", 1}, id);
  put("other-company", "kept");
  anaf::delete_token_bundle(id);
  EXPECT_EQ(anaf::load_token_bundle(id), std::nullopt);
  // Comparing the whole map catches any leftover chunk, count or meta, and shows that another id's
  // entry survives.
  EXPECT_EQ(store->entries(), (std::map<std::string, std::string>{{"other-company", "kept"}}));
  anaf::delete_token_bundle("nobody");  // nothing there: no error
}

}  // namespace
