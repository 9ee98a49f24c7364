/*
 * Answers page requests from a table of Brotli-compressed entries held in memory. A request enters
 * through serve_asset, which decodes the path, tries a fixed list of candidate names, decompresses
 * the first one that resolves and adds a MIME type. An HTML answer also gets a content-security
 * policy extended with that page's script hashes. The HTML scanner and the hash function stand
 * apart from that path: they find the inline scripts of a page and write the source string for a
 * piece of text. Nothing here keeps mutable state, so calls do not depend on one another, but
 * lookups rely on the table being sorted.
 */
#include "platform/assets.h"

#include <brotli/decode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "support/base64.h"
#include "support/text.h"

namespace tavorin::assets {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The blanks of HTML and of a content-security policy.
bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

// Grows the output by doubling, because the entry does not record its decompressed size. The whole
// stream is handed over at once, so a decoder that asks for more input can only mean a truncated
// entry; an empty entry fails the same way.
std::optional<std::string> decompress(const unsigned char* data, std::size_t size) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;
  std::string out;
  // First guess of four times the input, at least 4096 bytes: 1000 stored bytes start with 4096,
  // 3000 with 12000.
  out.resize(std::max<std::size_t>(size * 4, 4096));
  const std::uint8_t* next_in = data;
  std::size_t avail_in = size;
  std::size_t total = 0;
  for (;;) {
    std::size_t avail_out = out.size() - total;
    // Recomputed on every round, since the resize below may move the buffer. After a full
    // 4096-byte round the buffer becomes 8192 and writing resumes at offset 4096.
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data()) + total;
    const BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    total = out.size() - avail_out;
    if (r == BROTLI_DECODER_RESULT_SUCCESS) {
      // Bytes after the end of the stream mean the entry is not what was stored.
      if (avail_in != 0) return std::nullopt;
      // Cuts off the unused tail, which would otherwise be served as zero bytes.
      out.resize(total);
      return out;
    }
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      out.resize(out.size() * 2);
      continue;
    }
    // NEEDS_MORE_INPUT: the stream is cut short; ERROR: it is damaged.
    return std::nullopt;
  }
}

// Index of the first occurrence of `needle` (ASCII case-insensitive) at or
// after `from`, or npos.
std::size_t ifind(std::string_view hay, std::string_view needle, std::size_t from) {
  // The size test also keeps the loop from running on a text shorter than the needle. An empty
  // needle counts as not found.
  if (needle.empty() || hay.size() < needle.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
    if (text::iequals_ascii(hay.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

bool is_tag_name_end(char c) { return is_ascii_space(c) || c == '/' || c == '>'; }

// Where the end tag "</name" (followed by a blank, "/" or ">") begins at or
// after `from`; npos when the element is never closed.
std::size_t find_end_tag(std::string_view html, std::string_view name, std::size_t from) {
  const std::string needle = "</" + std::string(name);
  for (std::size_t at = ifind(html, needle, from); at != std::string_view::npos;
       at = ifind(html, needle, at + 1)) {
    const std::size_t after = at + needle.size();
    // Rejects longer names that merely begin alike: for "script", the text "</scripts>" is passed
    // over and the search resumes one character later. A match that ends exactly at the end of the
    // text is accepted.
    if (after >= html.size() || is_tag_name_end(html[after])) return at;
  }
  return std::string_view::npos;
}

struct StartTag {
  std::string_view name;
  bool has_src = false;
  std::size_t end = 0;  // just past the closing ">" (or the end of the text)
};

// Reads the start tag that begins at html[lt] == '<' followed by a letter.
StartTag read_start_tag(std::string_view html, std::size_t lt) {
  StartTag tag;
  std::size_t i = lt + 1;
  const std::size_t name_start = i;
  while (i < html.size() && !is_tag_name_end(html[i])) ++i;
  tag.name = html.substr(name_start, i - name_start);
  while (i < html.size()) {
    while (i < html.size() && (is_ascii_space(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size()) break;
    if (html[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    const std::size_t attr_start = i;
    // Stepping over one character unconditionally also guarantees progress, so the outer loop
    // cannot stall.
    ++i;  // an attribute name may start with "="
    while (i < html.size() && !is_ascii_space(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
    // The whole name is compared, so "data-src" does not count as "src".
    if (text::iequals_ascii(html.substr(attr_start, i - attr_start), "src")) tag.has_src = true;
    // A second index looks past the blanks for "=". Without one the attribute has no value, and i
    // stays at the end of the name so that the next round reads what follows as a new attribute.
    std::size_t j = i;
    while (j < html.size() && is_ascii_space(html[j])) ++j;
    if (j < html.size() && html[j] == '=') {
      ++j;
      while (j < html.size() && is_ascii_space(html[j])) ++j;
      if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
        const std::size_t close = html.find(html[j], j + 1);
        // A quote that is never closed swallows the rest of the text, and the tag then ends there
        // too.
        j = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        while (j < html.size() && !is_ascii_space(html[j]) && html[j] != '>') ++j;
      }
      i = j;
    }
  }
  tag.end = html.size();
  return tag;
}

// Elements whose content is text, so a "<script>" written inside them is no script. The script
// element itself is absent because inline_scripts tests for it separately.
bool is_raw_text_element(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kNames = {"style",   "textarea", "title",    "xmp",
                                                             "iframe",  "noembed",  "noframes", "noscript"};
  return std::any_of(kNames.begin(), kNames.end(), [&](std::string_view n) { return text::iequals_ascii(n, name); });
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Looks only at the last segment, so a dot in a folder name does not count: "a.b/c" has no
// extension, while "app.min.js" gives "js". The dot is left out and the case is kept.
std::string_view extension_of(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// The pieces are views into the text and must not outlive it. Runs of blanks give no empty pieces.
std::vector<std::string_view> split_blanks(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_ascii_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_ascii_space(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

// Both separators collapse, so "//assets\app.js/" becomes "/assets/app.js" and an empty path
// becomes "/". The segments "." and ".." are not resolved; they are compared like ordinary names.
std::string normalize_asset_key(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && is_separator(path[i])) ++i;
    const std::size_t start = i;
    while (i < path.size() && !is_separator(path[i])) ++i;
    if (i > start) {
      key += '/';
      key.append(path.substr(start, i - start));
    }
  }
  if (key.empty()) key = "/";
  return key;
}

const AssetEntry* find_asset(const AssetTable& table, std::string_view path) {
  const std::string key = normalize_asset_key(path);
  // Binary search, which finds entries only while the table is in byte order of its paths. It
  // yields the first path not less than the key, hence the equality test afterwards. The result
  // points into the table.
  const auto it = std::lower_bound(table.entries.begin(), table.entries.end(), std::string_view(key),
                                   [](const AssetEntry& e, std::string_view k) { return e.path < k; });
  if (it == table.entries.end() || it->path != key) return nullptr;
  return &*it;
}

std::optional<std::string> lookup_asset(const AssetTable& table, std::string_view path) {
  const AssetEntry* entry = find_asset(table, path);
  if (entry == nullptr) return std::nullopt;
  return decompress(entry->data, entry->size);
}

std::vector<std::string> page_script_hashes(const AssetTable& table, std::string_view html_path) {
  std::vector<std::string> out(table.script_hashes.begin(), table.script_hashes.end());
  // Normalising lets "index.html", as serve_asset passes it, match the stored "/index.html". Only
  // the first record of that page is used.
  const std::string key = normalize_asset_key(html_path);
  for (const PageScriptHashes& page : table.inline_script_hashes) {
    if (page.page != key) continue;
    out.insert(out.end(), page.hashes.begin(), page.hashes.end());
    break;
  }
  return out;
}

std::string sha256_hash_source(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &digest_len, EVP_sha256(), nullptr);
  // A SHA-256 digest has 32 bytes, which gives 44 Base64 characters. The single quotes belong to
  // the source expression; a policy would not recognise the hash without them.
  return "'sha256-" + support::base64_encode({reinterpret_cast<const char*>(digest), digest_len}) + "'";
}

// Jumps from one "<" to the next and skips whole elements where markup does not count. For
// "<script>a</script>" the start tag ends at 8 and the end tag begins at 9, so the result is the
// view "a". The views point into the html, which must outlive them, and keep every blank, since a
// hash covers the exact bytes.
std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) break;
    if (html.substr(lt, 4) == "<!--") {
      const std::size_t close = html.find("-->", lt + 4);
      // A comment that never closes hides the rest of the text, so no later script is reported.
      if (close == std::string_view::npos) break;
      i = close + 3;
      continue;
    }
    if (lt + 1 >= html.size() || !is_ascii_alpha(html[lt + 1])) {
      i = lt + 1;  // an end tag, a declaration or a lone "<"
      continue;
    }
    const StartTag tag = read_start_tag(html, lt);
    const bool script = text::iequals_ascii(tag.name, "script");
    if (!script && !is_raw_text_element(tag.name)) {
      i = tag.end;
      continue;
    }
    // The content of a script or raw-text element runs to its end tag; an
    // element left open runs to the end of the text.
    std::size_t close = find_end_tag(html, tag.name, tag.end);
    if (close == std::string_view::npos) close = html.size();
    if (script && !tag.has_src) out.push_back(html.substr(tag.end, close - tag.end));
    // Resumes at the end tag itself, whose "</" the letter test above then steps over.
    i = close;
  }
  return out;
}

std::string content_security_policy(const CspHosts& hosts) {
  const std::array<std::string, 10> directives = {
      "default-src 'self'",
      "script-src 'self' 'wasm-unsafe-eval'",
      "style-src 'self' 'unsafe-inline'",
      "img-src 'self' data: blob: asset: https://asset.localhost",
      "connect-src 'self' ipc: http://ipc.localhost https://" + hosts.anaf_webservices_host + " https://" +
          hosts.anaf_api_host,
      "font-src 'self' data:",
      "object-src 'none'",
      "base-uri 'none'",
      "frame-ancestors 'none'",
      "form-action 'self'",
  };
  std::string out;
  for (const std::string& d : directives) {
    if (!out.empty()) out += "; ";
    out += d;
  }
  return out;
}

std::string policy_with_script_hashes(std::string_view policy, const std::vector<std::string>& hashes) {
  std::vector<std::vector<std::string>> directives;
  bool appended = false;
  std::size_t start = 0;
  // Equality is allowed so that a trailing ";" ends in one last empty piece, which is dropped.
  // Without a final ";" start becomes size + 1 and the loop stops: "a; b" is cut at 1 and 4,
  // leaving start at 5.
  while (start <= policy.size()) {
    std::size_t semi = policy.find(';', start);
    if (semi == std::string_view::npos) semi = policy.size();
    const std::vector<std::string_view> tokens = split_blanks(policy.substr(start, semi - start));
    start = semi + 1;
    if (tokens.empty()) continue;
    // The tokens are copied into owned strings, because hashes are added to the same list.
    std::vector<std::string>& d = directives.emplace_back(tokens.begin(), tokens.end());
    // Browsers honour only the first of repeated directives, so that is the one that gets the hashes.
    if (!appended && text::iequals_ascii(d.front(), "script-src")) {
      d.insert(d.end(), hashes.begin(), hashes.end());
      appended = true;
    }
  }
  // A policy without script-src gets one holding just the hashes. With no hashes nothing is added,
  // since a script-src without sources would forbid all scripts.
  if (!appended && !hashes.empty()) {
    std::vector<std::string>& d = directives.emplace_back();
    d.emplace_back("script-src");
    d.insert(d.end(), hashes.begin(), hashes.end());
  }
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    for (std::size_t k = 0; k < d.size(); ++k) {
      if (k) out += ' ';
      out += d[k];
    }
  }
  return out;
}

// Collects all bytes before reading them as UTF-8, so that a character spread over several
// escapes, such as "%C3%A9", is joined first. "%41%zz" becomes "A%zz", and a "+" is not turned
// into a blank.
std::string percent_decode_utf8_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text; a "%" among the last two characters is copied as it
    // stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  return text::utf8_lossy_per_subpart(bytes);
}

std::string_view mime_type_for(std::string_view content, std::string_view path) {
  const std::string_view ext = extension_of(path);
  if (ext != "svg") {
    const auto starts = [&](std::string_view magic) { return content.substr(0, magic.size()) == magic; };
    using namespace std::string_view_literals;
    // The sv suffix keeps the length of the literal. As a plain C string this signature would end
    // at its leading zero byte and, being empty, match any content.
    if (starts("\0asm\x01\0\0\0"sv)) return "application/wasm";
    if (starts("wOFF"sv) || starts("wOF2"sv)) return "application/font-woff";
    if (starts("\x89PNG\r\n\x1a\n"sv)) return "image/png";
    if (starts("%PDF"sv)) return "application/pdf";
    if (starts("\xFF\xD8\xFF"sv)) return "image/jpeg";
    if (starts("GIF87a"sv) || starts("GIF89a"sv)) return "image/gif";
    // RIFF is a container used by other formats too, so the form name at bytes 8 to 11 decides.
    // The size test comes first because substr throws when its offset lies beyond the end.
    if (starts("RIFF"sv) && content.size() >= 12 && content.substr(8, 4) == "WEBP"sv) return "image/webp";
  }
  if (ext == "html") return "text/html";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "css") return "text/css";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "json") return "application/json";
  if (ext == "txt") return "text/plain";
  return "application/octet-stream";
}

std::optional<AssetResponse> serve_asset(const AssetTable& table, std::string_view request_path,
                                         std::string_view policy, const ServeObserver& observer) {
  std::string_view raw = request_path;
  // Drops one trailing slash, so "/" becomes empty and selects index.html, and "/settings/" is
  // treated like "/settings".
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  std::string path = percent_decode_utf8_lossy(raw);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  // For "/settings" the order is "settings", "settings.html", "settings/index.html", "index.html".
  // The last one lets a path without an entry of its own receive the main page.
  const std::array<std::string, 4> candidates = {path, path + ".html", path + "/index.html", "index.html"};
  std::optional<std::string> bytes;
  std::string asset_path;
  for (const std::string& candidate : candidates) {
    // An entry whose stream does not decode counts as a miss here, so the next candidate is tried.
    bytes = lookup_asset(table, candidate);
    if (bytes) {
      asset_path = candidate;
      break;
    }
    // Compares addresses, not text: when the request is for "index.html", the first candidate
    // equals the last in content, yet its miss must still be reported. The last miss is reported
    // as NotFound instead.
    if (observer && &candidate != &candidates.back()) observer(ServeNote::Fallback, candidate);
  }
  if (!bytes) {
    if (observer) observer(ServeNote::NotFound, path);
    return std::nullopt;
  }

  AssetResponse response;
  response.asset_path = std::move(asset_path);
  if (ends_with(response.asset_path, ".html")) {
    response.body = text::utf8_lossy_per_subpart(*bytes);
    // The hashes are chosen by the file that answered, not by the requested path; otherwise a
    // fallback page would carry the wrong inline hashes.
    response.csp = policy_with_script_hashes(policy, page_script_hashes(table, response.asset_path));
  } else {
    // The bytes are moved out, so the type detection below has to read response.body.
    response.body = std::move(*bytes);
  }
  // The type follows the file that answers: "/settings" is answered by the page
  // itself and must be rendered as HTML.
  response.mime = std::string(mime_type_for(response.body, response.asset_path));
  return response;
}

}  // namespace tavorin::assets
