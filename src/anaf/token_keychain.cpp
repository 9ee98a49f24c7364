/*
 * Keeps each company's token pair in the credential store as numbered chunks, with one meta entry
 * that says which set of chunks counts. A store writes the chunks under a new random generation,
 * then the meta, then deletes the set it replaced; a load goes from the meta to the chunks it
 * names. Reads and removals swallow credential store errors and answer none or false, while writes
 * throw TokenStoreError. Nothing here takes a lock, so callers must order the stores for one
 * company themselves.
 */
#include "anaf/token_keychain.h"

#include <nlohmann/json.hpp>

#include "platform/credentials.h"
#include "support/ids.h"

namespace tavorin::anaf {

namespace {

using platform::credential_store;

// Deleting stops after this many indexes in a row without an entry.
constexpr int kDeleteMisses = 4;

std::string hex(const unsigned char* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 0xF]);
  }
  return out;
}

std::string new_generation() {
  unsigned char b[8];
  random_bytes(b, sizeof b);
  return hex(b, sizeof b);
}

// The key a token's chunks hang under: "<id>::<g>::at" now, "<id>::at" in the
// older chunked layout.
std::string token_key(const std::string& company_id, const std::optional<std::string>& generation, const char* which) {
  // The + binds tighter than the conditional, so each branch is a whole key: id "7" with
  // generation "ab" gives "7::ab::at", without one "7::at".
  return generation ? company_id + "::" + *generation + "::" + which : company_id + "::" + which;
}

std::optional<std::string> read_entry(const std::string& account) {
  try {
    return credential_store()->read(kTokenService, account);
  } catch (...) {
    return std::nullopt;
  }
}

bool remove_entry(const std::string& account) {
  try {
    return credential_store()->remove(kTokenService, account);
  } catch (...) {
    return false;
  }
}

void write_entry(const std::string& account, const std::string& text) {
  try {
    credential_store()->write(kTokenService, account, text);
  } catch (const std::exception& e) {
    throw TokenStoreError("keychain write '" + account + "': " + e.what());
  }
}

// The count goes in after the chunks it counts. 4500 ASCII bytes become chunks 0, 1 and 2 of 2000,
// 2000 and 500 bytes, and "::n" holds "3".
void write_secret(const std::string& key, std::string_view secret) {
  const auto chunks = split_token_chunks(secret);
  for (std::size_t i = 0; i < chunks.size(); ++i) write_entry(key + "::" + std::to_string(i), chunks[i]);
  write_entry(key + "::n", std::to_string(chunks.size()));
}

// An unsigned decimal count with at most one leading "+", blanks around it allowed.
std::optional<std::size_t> parse_count(std::string_view s) {
  auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string_view::npos) return std::nullopt;
  auto e = s.find_last_not_of(" \t\r\n\f\v");
  s = s.substr(b, e - b + 1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // Nine digits at most keep n at 999999999 or less, so the sum below cannot overflow; a longer
  // text is treated as no count.
  if (s.empty() || s.size() > 9) return std::nullopt;
  std::size_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

std::optional<std::string> read_secret(const std::string& key) {
  if (auto count_text = read_entry(key + "::n")) {
    if (auto n = parse_count(*count_text)) {
      if (*n == 0) return std::nullopt;
      std::string out;
      for (std::size_t i = 0; i < *n; ++i) {
        auto part = read_entry(key + "::" + std::to_string(i));
        // With a count of 3 and chunk 1 missing the whole secret is none, since a token with a
        // hole must not be passed on.
        if (!part) return std::nullopt;
        out += *part;
      }
      return out;
    }
  }
  // No usable count: take chunks until the first one missing.
  std::optional<std::string> out;
  for (std::size_t i = 0;; ++i) {
    auto part = read_entry(key + "::" + std::to_string(i));
    if (!part) break;
    out = out.value_or("") + *part;
  }
  return out;
}

// Removes by probing and not by the stored count, so it works when the count is missing. With
// chunks 0, 1 and 3 present, index 2 is one miss, 3 resets the misses, and 4 to 7 end the loop. A
// removal that throws also counts as a miss, so a failing store cannot keep it running.
void delete_chunks(const std::string& key) {
  remove_entry(key + "::n");
  int misses = 0;
  for (std::size_t i = 0; misses < kDeleteMisses; ++i) {
    if (remove_entry(key + "::" + std::to_string(i)))
      misses = 0;
    else
      ++misses;
  }
}

struct Meta {
  std::int64_t expires_at = 0;
  bool chunked = false;
  std::optional<std::string> generation;
};

// The meta entry in the current form: "expires_at" a JSON integer, "chunked"
// a boolean when present, "generation" a text when present.
std::optional<Meta> parse_meta(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  auto e = j.find("expires_at");
  if (e == j.end() || !e->is_number_integer()) return std::nullopt;
  // The JSON parser holds non-negative integers as unsigned, so a value above INT64_MAX has to be
  // turned away before the signed get would change it.
  if (e->is_number_unsigned() && e->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  Meta m;
  m.expires_at = e->get<std::int64_t>();
  if (auto c = j.find("chunked"); c != j.end()) {
    if (!c->is_boolean()) return std::nullopt;
    m.chunked = c->get<bool>();
  }
  if (auto g = j.find("generation"); g != j.end()) {
    if (!g->is_string() || g->get<std::string>().empty()) return std::nullopt;
    m.generation = g->get<std::string>();
  }
  return m;
}

std::optional<TokenBundle> parse_legacy(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  auto at = j.find("access_token"), rt = j.find("refresh_token"), e = j.find("expires_at");
  if (at == j.end() || rt == j.end() || e == j.end()) return std::nullopt;
  if (!at->is_string() || !rt->is_string() || !e->is_number_integer()) return std::nullopt;
  if (e->is_number_unsigned() && e->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return TokenBundle{at->get<std::string>(), rt->get<std::string>(), e->get<std::int64_t>()};
}

std::optional<nlohmann::json> parse_json(const std::string& text) {
  try {
    return nlohmann::json::parse(text);
  } catch (...) {
    return std::nullopt;
  }
}

// The generation the meta entry names now (none: the older layouts).
std::optional<Meta> current_meta(const std::string& company_id) {
  auto text = read_entry(company_id);
  if (!text) return std::nullopt;
  auto j = parse_json(*text);
  if (!j) return std::nullopt;
  return parse_meta(*j);
}

}  // namespace

std::vector<std::string> split_token_chunks(std::string_view secret) {
  std::vector<std::string> out;
  while (!secret.empty()) {
    std::size_t cut = secret.size();
    if (cut > kTokenChunkBytes) {
      // A two-byte character at offsets 1999 and 2000 has its second byte at the cut, so the cut
      // backs off to 1999 and the character opens the next chunk.
      cut = kTokenChunkBytes;
      // Never cut inside a character: back off while the byte at the cut continues one.
      while (cut > 0 && (static_cast<unsigned char>(secret[cut]) & 0xC0) == 0x80) --cut;
      if (cut == 0) cut = kTokenChunkBytes;  // not UTF-8 at all: cut where the limit is
    }
    out.emplace_back(secret.substr(0, cut));
    secret.remove_prefix(cut);
  }
  return out;
}

std::optional<TokenBundle> load_token_bundle(const std::string& company_id) {
  auto text = read_entry(company_id);
  if (!text) return std::nullopt;
  auto j = parse_json(*text);
  if (!j) return std::nullopt;
  // The single-JSON layout also has "expires_at" and so passes parse_meta, but with chunked false;
  // that flag is what sends it to parse_legacy. A chunked meta with a missing token gives none
  // without trying that layout.
  if (auto meta = parse_meta(*j); meta && meta->chunked) {
    auto at = read_secret(token_key(company_id, meta->generation, "at"));
    if (!at) return std::nullopt;
    auto rt = read_secret(token_key(company_id, meta->generation, "rt"));
    if (!rt) return std::nullopt;
    return TokenBundle{std::move(*at), std::move(*rt), meta->expires_at};
  }
  return parse_legacy(*j);
}

void store_token_bundle(const TokenBundle& bundle, const std::string& company_id) {
  // Read before the meta is overwritten, because afterwards nothing names the old generation.
  const auto before = current_meta(company_id);
  const std::string generation = new_generation();
  write_secret(token_key(company_id, generation, "at"), bundle.access_token);
  write_secret(token_key(company_id, generation, "rt"), bundle.refresh_token);

  nlohmann::ordered_json meta = nlohmann::ordered_json::object();
  meta["expires_at"] = bundle.expires_at;
  meta["chunked"] = true;
  meta["generation"] = generation;
  std::string text;
  try {
    text = meta.dump();
  } catch (const std::exception& e) {
    throw TokenStoreError(std::string("serialize meta: ") + e.what());
  }
  try {
    credential_store()->write(kTokenService, company_id, text);
  } catch (const std::exception& e) {
    throw TokenStoreError(std::string("keychain write meta: ") + e.what());
  }

  // The meta names the new generation: the chunks it replaced are no one's now.
  if (before && before->chunked) {
    // Without a generation these are the keys of the older chunked layout. An old single JSON
    // needs no cleanup, as the meta write replaced it under the same account.
    delete_chunks(token_key(company_id, before->generation, "at"));
    delete_chunks(token_key(company_id, before->generation, "rt"));
  }
}

void delete_token_bundle(const std::string& company_id) {
  // The generation has to be read first, since removing the meta loses the record of it. The older
  // layout's keys are cleared below whatever the meta said, even when it could not be read.
  const auto meta = current_meta(company_id);
  remove_entry(company_id);
  if (meta && meta->generation) {
    delete_chunks(token_key(company_id, meta->generation, "at"));
    delete_chunks(token_key(company_id, meta->generation, "rt"));
  }
  delete_chunks(token_key(company_id, std::nullopt, "at"));
  delete_chunks(token_key(company_id, std::nullopt, "rt"));
}

bool has_token_bundle(const std::string& company_id) { return load_token_bundle(company_id).has_value(); }

}  // namespace tavorin::anaf
