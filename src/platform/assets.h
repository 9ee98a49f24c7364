#pragma once
// The front end's files, embedded in the program at build time, and the way
// the bridge serves them to the page.
//
// Each file is stored as one independent Brotli stream; nothing is cached, so
// every request decompresses its entry into its own buffer. The tables are
// immutable and may be read from any thread without locks.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::assets {

struct AssetEntry {
  std::string_view path;       // "/index.html", "/assets/index-DtqEjxKL.js", ...
  const unsigned char* data;   // one Brotli stream
  std::size_t size;            // bytes of the stream
};

// The hash sources of the inline scripts of one HTML page, in document order.
struct PageScriptHashes {
  std::string_view page;  // "/index.html"
  std::span<const std::string_view> hashes;
};

struct AssetTable {
  std::span<const AssetEntry> entries;                     // sorted by path (byte order)
  std::span<const std::string_view> script_hashes;         // one per ".js" file, in path order
  std::span<const PageScriptHashes> inline_script_hashes;  // sorted by page path
};

// The front end the program serves; defined by the code generated from ui/dist.
const AssetTable& embedded_assets();

// The table key of a path: exactly one leading "/", the segments joined by "/"
// (a backslash separates too, empty segments are dropped), no trailing "/"
// except for the root itself.
std::string normalize_asset_key(std::string_view path);

// The entry whose path equals the key of `path`, or null.
const AssetEntry* find_asset(const AssetTable& table, std::string_view path);

// The decompressed bytes of the entry for `path`. Nothing when no entry has
// that key or when its stream does not decode cleanly.
std::optional<std::string> lookup_asset(const AssetTable& table, std::string_view path);

// Every script file's hash source, then the inline scripts' hash sources of the
// page at `html_path` (when it has any).
std::vector<std::string> page_script_hashes(const AssetTable& table, std::string_view html_path);

// "'sha256-" + Base64(SHA-256(bytes)) + "'": the form a content-security
// policy accepts in "script-src".
std::string sha256_hash_source(std::string_view bytes);

// The text between the opening and the closing tag of every <script> element
// without a "src" attribute, exactly as written, in document order. Comments
// and the raw-text elements (style, textarea, title, ...) are skipped.
std::vector<std::string_view> inline_scripts(std::string_view html);

struct CspHosts {
  std::string anaf_webservices_host = "webservicesp.anaf.ro";
  std::string anaf_api_host = "api.anaf.ro";
};

// The configured content-security policy of the page: ten directives, each its
// name and sources separated by single blanks, joined by "; ".
std::string content_security_policy(const CspHosts& hosts = {});

// `policy` with `hashes` appended to the sources of "script-src"; the
// directives keep their order, blanks are normalised to one.
std::string policy_with_script_hashes(std::string_view policy, const std::vector<std::string>& hashes);

// Percent-decodes `text` and reads the bytes as UTF-8, replacing every invalid
// sequence with U+FFFD. A "%" not followed by two hex digits stays as it is.
std::string percent_decode_utf8_lossy(std::string_view text);

// The MIME type of `content` served under `path`: the content's signature
// first (skipped for ".svg"), then the extension of `path`.
std::string_view mime_type_for(std::string_view content, std::string_view path);

struct AssetResponse {
  std::string body;
  std::string mime;
  std::optional<std::string> csp;  // "Content-Security-Policy", HTML pages only
  std::string asset_path;          // the table path that answered, without the leading "/"
};

// What `serve_asset` tells the caller's log: each fallback it takes, and the
// final miss. `candidate` is the path tried that missed.
enum class ServeNote { Fallback, NotFound };
using ServeObserver = std::function<void(ServeNote note, std::string_view candidate)>;

// Answers one request of the page from the table: the request path itself,
// then path + ".html", path + "/index.html", and last "index.html". HTML pages
// carry `policy` with their script hashes in "script-src". Only table entries
// are ever read; no request path reaches the file system.
std::optional<AssetResponse> serve_asset(const AssetTable& table, std::string_view request_path,
                                         std::string_view policy, const ServeObserver& observer = {});

}  // namespace tavorin::assets
