#pragma once
// A company's ANAF OAuth tokens in the OS credential store (service "rovendra"),
// never in the database.
//
// Layout written today, for company <id> and a generation <g> (16 random hex
// digits, fresh at every store):
//   <id>                      meta: {"expires_at":N,"chunked":true,"generation":"<g>"}
//   <id>::<g>::at::n          number of chunks of the access token ("3")
//   <id>::<g>::at::<i>        chunk i (at most 2000 bytes, never splitting a character)
//   <id>::<g>::rt::n / ::<i>  the same for the refresh token
// The meta is written last and names the generation, so a store that stops
// half-way leaves the previous bundle readable and never mixes its chunks with
// new ones. Two older layouts are still read: the chunked one without a
// generation (<id>::at::n, <id>::at::<i>, meta without "generation") and the
// single JSON text {"access_token","refresh_token","expires_at"} in the meta.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::anaf {

inline constexpr const char* kTokenService = "rovendra";
inline constexpr std::size_t kTokenChunkBytes = 2000;

struct TokenBundle {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_at = 0;  // Unix seconds (UTC)
  bool operator==(const TokenBundle&) const = default;
};

// A store that could not finish; what() is the credential store's text with
// the step in front ("keychain write '<account>': …", "keychain write meta: …").
class TokenStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The company's tokens, or none: a missing entry, an unreadable one and a text
// in neither layout all give none. Never writes, never throws.
std::optional<TokenBundle> load_token_bundle(const std::string& company_id);

// Writes the bundle under a fresh generation, then the meta naming it, then
// removes the chunks of the generation (or older layout) it replaced.
// Throws TokenStoreError.
void store_token_bundle(const TokenBundle& bundle, const std::string& company_id);

// Removes the meta and the chunks of the current and the older layouts.
// Every failure is ignored.
void delete_token_bundle(const std::string& company_id);

// Whether a bundle loads for the company (the synchronisation's "applies").
bool has_token_bundle(const std::string& company_id);

// The chunks a secret is cut into: at most 2000 bytes each, a character that
// straddles the limit going whole into the next chunk. Empty text: no chunks.
std::vector<std::string> split_token_chunks(std::string_view secret);

}  // namespace tavorin::anaf
