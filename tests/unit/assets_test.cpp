/*
 * Checks the table of compressed web files from the generated data up to the finished response,
 * using the files under tests/fixtures/dist as the reference. A request is percent-decoded,
 * normalised to a key, looked up and decompressed; on a miss serve_asset tries further names and
 * ends at the start page. HTML answers also carry the content-security policy, into which the
 * hashes of the script files and of the page's own inline scripts are inserted. The helpers for
 * hashes, inline scripts, MIME types and decoding are tested on their own as well, so a failure in
 * the serving tests can be narrowed down. Most tests only read the shared fixture table, while
 * those for corrupt data build small tables of their own.
 */
#include "platform/assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support/test_paths.h"

namespace tavorin::assets {
// The table generated from tests/fixtures/dist.
const AssetTable& fixture_assets();
}  // namespace tavorin::assets

namespace {

using namespace tavorin::assets;
using namespace std::string_literals;
namespace fs = std::filesystem;

// Absolute, so the tests that change the working folder still find it.
fs::path fixture_dir() { return fs::path(TAVORIN_SOURCE_DIR) / "tests" / "fixtures" / "dist"; }

// Binary mode keeps line ends and zero bytes as they are on disk, which the byte-for-byte
// comparisons need. A file that cannot be opened gives an empty string and no error here.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The path is taken as UTF-8 because one fixture has a non-ASCII name, "logo ă.svg".
std::string fixture(const std::string& rel) { return read_file(fixture_dir() / fs::u8path(rel)); }

// The theme script of the fixture page, exactly as written between its tags.
const std::string kThemeScript =
    "\n"
    "      try {\n"
    "        var s = JSON.parse(localStorage.getItem(\"varnesta-app-state\") || \"{}\");\n"
    "        var t = s.state && s.state.theme;\n"
    "        if (t === \"dark\" || (t === \"system\" && matchMedia(\"(prefers-color-scheme: dark)\").matches))\n"
    "          document.documentElement.classList.add(\"dark\");\n"
    "      } catch (e) {}\n"
    "    ";

// The policy with the default hosts, as the serving tests pass it to serve_asset.
const std::string kPolicy = content_security_policy();

// ---------------------------------------------------------------------------
// The generated table

TEST(AssetTable, HoldsEveryFileOfTheFolderSortedAndDecodesToItsExactBytes) {
  const AssetTable& table = fixture_assets();
  std::vector<std::string> on_disk;
  for (const auto& e : fs::recursive_directory_iterator(fixture_dir()))
    if (e.is_regular_file()) on_disk.push_back("/" + e.path().lexically_relative(fixture_dir()).generic_string());
  // The directory iterator gives no fixed order, while the table is expected in ascending byte
  // order of its paths.
  std::sort(on_disk.begin(), on_disk.end());

  // The loop indexes both lists with one counter, so a difference in size has to end the test
  // here.
  ASSERT_EQ(table.entries.size(), on_disk.size());
  for (std::size_t i = 0; i < on_disk.size(); ++i) {
    const AssetEntry& entry = table.entries[i];
    EXPECT_EQ(entry.path, on_disk[i]);
    const auto bytes = lookup_asset(table, entry.path);
    ASSERT_TRUE(bytes.has_value()) << entry.path;
    // Table paths start with a slash and fixture names do not, hence the substr(1).
    EXPECT_EQ(*bytes, fixture(on_disk[i].substr(1))) << entry.path;
  }
}

TEST(AssetTable, CarriesOneHashPerScriptFileAndTheInlineHashesPerPage) {
  const AssetTable& table = fixture_assets();
  // The order matters: the table lists the script files by path, so index comes before vendor.
  const std::vector<std::string> files = {sha256_hash_source(fixture("assets/index-Ab12Cd34.js")),
                                          sha256_hash_source(fixture("assets/vendor-Ef56Gh78.js"))};
  EXPECT_EQ(std::vector<std::string>(table.script_hashes.begin(), table.script_hashes.end()), files);

  // Only pages with inline scripts have an entry; a script inside a comment is not one.
  ASSERT_EQ(table.inline_script_hashes.size(), 2u);
  EXPECT_EQ(table.inline_script_hashes[0].page, "/guide/index.html");
  ASSERT_EQ(table.inline_script_hashes[0].hashes.size(), 1u);
  // The hash is taken over UTF-8 bytes, so the dash in the title is written as its three bytes.
  EXPECT_EQ(table.inline_script_hashes[0].hashes[0],
            sha256_hash_source("document.title = \"Ghid \xE2\x80\x94 Tavorin\";"));
  EXPECT_EQ(table.inline_script_hashes[1].page, "/index.html");
  ASSERT_EQ(table.inline_script_hashes[1].hashes.size(), 1u);
  EXPECT_EQ(table.inline_script_hashes[1].hashes[0], sha256_hash_source(kThemeScript));

  struct Case {
    std::string page;
    std::vector<std::string> expected;
  };
  // File hashes come first and inline hashes follow. The leading slash is optional, and a page
  // without an entry, whether it has no inline script or does not exist, gets just the file
  // hashes.
  const std::vector<Case> cases = {
      {"/index.html", {files[0], files[1], sha256_hash_source(kThemeScript)}},
      {"index.html", {files[0], files[1], sha256_hash_source(kThemeScript)}},
      {"/about.html", files},
      {"/missing.html", files},
  };
  for (const Case& c : cases) EXPECT_EQ(page_script_hashes(table, c.page), c.expected) << c.page;
}

// ---------------------------------------------------------------------------
// Lookup

TEST(AssetLookup, NormalisesTheKey) {
  // Backslashes count as slashes, runs of them collapse to one, a trailing one is dropped and the
  // result starts with one. The "assets/\\/a.js" case holds three separators in a row and still
  // gives "/assets/a.js". A ".." is kept as an ordinary name and never resolved.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "/"},
      {"/", "/"},
      {"///", "/"},
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"//assets//a.js/", "/assets/a.js"},
      {"\\assets\\a.js", "/assets/a.js"},
      {"assets/\\/a.js", "/assets/a.js"},
      {"/assets/../a.js", "/assets/../a.js"},
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(normalize_asset_key(path), key) << path;
}

TEST(AssetLookup, MatchesTheNormalisedKeyExactly) {
  const AssetTable& table = fixture_assets();
  const std::string js = fixture("assets/index-Ab12Cd34.js");
  // After normalising, the key must match exactly: case counts, a folder is not an entry, and
  // "/assets/../index.html" does not reach "/index.html". The last key keeps its zero byte through
  // the s suffix, so it is 12 characters long and differs from the 11 of "/index.html".
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/assets/index-Ab12Cd34.js", js},
      {"assets/index-Ab12Cd34.js", js},
      {"//assets//index-Ab12Cd34.js/", js},
      {"\\assets\\index-Ab12Cd34.js", js},
      {"/ASSETS/index-Ab12Cd34.js", std::nullopt},
      {"/assets/index-Ab12Cd34", std::nullopt},
      {"/assets/index-Ab12Cd34.js.map", std::nullopt},
      {"/assets", std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
      {"/assets/../index.html", std::nullopt},
      {"/index.html\0"s, std::nullopt},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(lookup_asset(table, path), expected) << path;
}

TEST(AssetLookup, ACorruptStreamAnswersNothing) {
  const AssetEntry* page = find_asset(fixture_assets(), "/index.html");
  ASSERT_NE(page, nullptr);
  // A copy of the real stream with one byte more. It is completed before the cases take its data
  // pointer and has to outlive the loop that reads through it.
  std::string trailing(reinterpret_cast<const char*>(page->data), page->size);
  trailing += '\0';
  static const unsigned char garbage[] = "this is not a brotli stream at all";

  struct Case {
    const char* name;
    const unsigned char* data;
    std::size_t size;
  };
  // Each stream must be refused as a whole: neither the part decoded before a cut nor an empty
  // body may be returned. A valid stream followed by one extra byte counts as corrupt too. The
  // garbage is measured without its terminating zero.
  const std::vector<Case> cases = {
      {"cut short", page->data, page->size / 2},
      {"empty", page->data, 0},
      {"garbage", garbage, sizeof garbage - 1},
      {"bytes after the stream", reinterpret_cast<const unsigned char*>(trailing.data()), trailing.size()},
  };
  for (const Case& c : cases) {
    const AssetEntry entries[] = {{"/index.html", c.data, c.size}};
    const AssetTable table{entries, {}, {}};
    EXPECT_EQ(lookup_asset(table, "/index.html"), std::nullopt) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Serving

TEST(ServeAsset, AnswersFromTheTableWithFallbacks) {
  const AssetTable& table = fixture_assets();
  struct Case {
    std::string request;
    std::string asset_path;
    std::string mime;
  };
  // Decoding comes before the lookup, so %69 is "i" and %2F works as a separator. After the path
  // itself come path + ".html", path + "/index.html" and last the start page: "/about" is met at
  // the second step, "/guide" at the third and "/settings" at the fourth. A missing script also
  // gets the start page, with its type text/html and not that of a script.
  const std::vector<Case> cases = {
      {"/", "index.html", "text/html"},
      {"", "index.html", "text/html"},
      {"/index.html", "index.html", "text/html"},
      {"/assets/index-Ab12Cd34.js", "assets/index-Ab12Cd34.js", "text/javascript"},
      {"/assets/index-Ab12Cd34.js/", "assets/index-Ab12Cd34.js", "text/javascript"},
      {"/assets/%69ndex-Ab12Cd34%2Ejs", "assets/index-Ab12Cd34.js", "text/javascript"},
      {"/assets%2Fvendor-Ef56Gh78.js", "assets/vendor-Ef56Gh78.js", "text/javascript"},
      {"/logo%20%C4%83.svg", "logo \xC4\x83.svg", "image/svg+xml"},
      {"/assets/index-Zx90Yw12.css", "assets/index-Zx90Yw12.css", "text/css"},
      {"/assets/engine-Qr34St56.wasm", "assets/engine-Qr34St56.wasm", "application/wasm"},
      {"/assets/sans-latin-400-normal.woff2", "assets/sans-latin-400-normal.woff2", "application/font-woff"},
      {"/assets/sans-latin-400-normal.woff", "assets/sans-latin-400-normal.woff", "application/font-woff"},
      {"/about", "about.html", "text/html"},
      {"/about/", "about.html", "text/html"},
      {"/guide", "guide/index.html", "text/html"},
      {"/guide/", "guide/index.html", "text/html"},
      {"/settings", "index.html", "text/html"},
      {"/invoices/42/edit", "index.html", "text/html"},
      {"/assets/missing-00000000.js", "index.html", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const auto r = serve_asset(table, c.request, kPolicy);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->asset_path, c.asset_path);
    EXPECT_EQ(r->mime, c.mime);
    EXPECT_EQ(r->body, fixture(c.asset_path));
    // Only HTML pages carry a policy; scripts, styles, fonts and images have none.
    EXPECT_EQ(r->csp.has_value(), c.asset_path.ends_with(".html"));
  }
}

TEST(ServeAsset, ReportsEachFallbackToTheObserver) {
  std::vector<std::pair<ServeNote, std::string>> notes;
  // The path arrives as a view, so it is copied for the comparison after the call.
  const ServeObserver observer = [&](ServeNote n, std::string_view p) { notes.emplace_back(n, std::string(p)); };

  ASSERT_TRUE(serve_asset(fixture_assets(), "/settings", kPolicy, observer).has_value());
  // Each note names the candidate that was just missed, without its leading slash and in the order
  // tried. The start page that finally answers gets no note.
  const std::vector<std::pair<ServeNote, std::string>> expected = {
      {ServeNote::Fallback, "settings"},
      {ServeNote::Fallback, "settings.html"},
      {ServeNote::Fallback, "settings/index.html"},
  };
  EXPECT_EQ(notes, expected);

  notes.clear();
  // A direct hit has to stay silent, so the notes of the previous request are cleared first.
  ASSERT_TRUE(serve_asset(fixture_assets(), "/index.html", kPolicy, observer).has_value());
  EXPECT_TRUE(notes.empty());
}

TEST(ServeAsset, HostileRequestPathsOnlyEverSelectTableEntries) {
  // A file that a path escaping the table would reach, both relative to the
  // working folder and by absolute path.
  const fs::path dir = fs::temp_directory_path() / ("tavorin-assets-" + std::to_string(::getpid()));
  fs::create_directories(dir / "etc");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the first request.
  std::ofstream(dir / "secret.txt") << "SECRET";
  std::ofstream(dir / "etc" / "passwd") << "SECRET";
  // The working folder belongs to the whole process, so the old one is kept to be put back.
  const fs::path previous = fs::current_path();
  // From inside etc, "../secret.txt" would name the first file and "passwd" the second, if a
  // request were ever opened as a path on disk.
  fs::current_path(dir / "etc");

  const std::string page = fixture("index.html");
  // The same escapes appear plain, percent-encoded, with backslashes and as absolute paths, since
  // decoding and normalising treat these differently. The zero byte comes both as %00 and raw; it
  // must not cut "/secret.txt%00.js" down to a shorter name.
  const std::vector<std::string> requests = {
      "/../secret.txt",
      "../secret.txt",
      "/passwd",
      "/../../../../../../etc/passwd",
      "/%2e%2e/%2e%2e/secret.txt",
      "/%2E%2E%2F%2E%2E%2Fsecret.txt",
      "/assets/..%2f..%2fsecret.txt",
      "/..\\..\\secret.txt",
      "/assets/..%5c..%5csecret.txt",
      (dir / "secret.txt").string(),
      "/" + (dir / "secret.txt").string(),
      "file://" + (dir / "secret.txt").string(),
      "/secret.txt%00.js",
      "/index.html%00.js",
      "/index.html\0.js"s,
      "/assets/%00",
      "/%FF%FE/../index.html",
  };
  for (const std::string& request : requests) {
    SCOPED_TRACE(request);
    const auto r = serve_asset(fixture_assets(), request, kPolicy);
    ASSERT_TRUE(r.has_value());
    // None of these keys is in the table, so each request ends at the start page. Comparing the
    // body as well shows that the text of the files on disk did not get through.
    EXPECT_EQ(r->asset_path, "index.html");
    EXPECT_EQ(r->body, page);
    EXPECT_EQ(r->mime, "text/html");
  }
  // Back to the old folder first, so that the folder being removed is no longer the current one
  // and later tests start where they expect.
  fs::current_path(previous);
  fs::remove_all(dir);
}

TEST(ServeAsset, PagesCarryThePolicyWithTheirScriptHashes) {
  const std::string js1 = sha256_hash_source(fixture("assets/index-Ab12Cd34.js"));
  const std::string js2 = sha256_hash_source(fixture("assets/vendor-Ef56Gh78.js"));
  const std::string guide = sha256_hash_source("document.title = \"Ghid \xE2\x80\x94 Tavorin\";");
  // The head ends in a blank inside script-src and the tail begins with the semicolon that closes
  // it, so the hashes between them become further sources of that one directive.
  const std::string head = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' ";
  const std::string tail =
      "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: asset: https://asset.localhost; "
      "connect-src 'self' ipc: http://ipc.localhost https://webservicesp.anaf.ro https://api.anaf.ro; "
      "font-src 'self' data:; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; form-action 'self'";

  // The inline hash belongs to the page served, not to the path requested: "/settings" falls back
  // to the start page and gets the hash of its theme script. The about page has no inline script
  // and carries the two file hashes alone.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/", js1 + " " + js2 + " " + sha256_hash_source(kThemeScript)},
      {"/settings", js1 + " " + js2 + " " + sha256_hash_source(kThemeScript)},
      {"/guide", js1 + " " + js2 + " " + guide},
      {"/about.html", js1 + " " + js2},
  };
  for (const auto& [request, hashes] : cases) {
    SCOPED_TRACE(request);
    const auto r = serve_asset(fixture_assets(), request, kPolicy);
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->csp.has_value());
    EXPECT_EQ(*r->csp, head + hashes + tail);
  }
}

TEST(ServeAsset, ACorruptEntryFallsBackAndACorruptPageFails) {
  const AssetEntry* page = find_asset(fixture_assets(), "/index.html");
  ASSERT_NE(page, nullptr);
  static const unsigned char garbage[] = "\x1b\xff\xff\xff\xff";

  // The entries are in path order, as in the generated table, and the page uses the real
  // compressed bytes so that the fallback can succeed.
  const AssetEntry good_page[] = {{"/assets/bad.js", garbage, sizeof garbage - 1},
                                  {"/index.html", page->data, page->size}};
  // An entry that does not decompress is treated like a missing one, so the request goes on to the
  // start page.
  const auto r = serve_asset(AssetTable{good_page, {}, {}}, "/assets/bad.js", kPolicy);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->asset_path, "index.html");

  const AssetEntry bad_page[] = {{"/index.html", garbage, sizeof garbage - 1}};
  std::vector<ServeNote> notes;
  // The start page is the last candidate; when it is corrupt itself nothing is left, and the
  // result is empty with NotFound as the final note.
  const auto none = serve_asset(AssetTable{bad_page, {}, {}}, "/", kPolicy,
                                [&](ServeNote n, std::string_view) { notes.push_back(n); });
  EXPECT_FALSE(none.has_value());
  // Calling back() on an empty vector is undefined, so the test stops here if no note came.
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), ServeNote::NotFound);
}

// ---------------------------------------------------------------------------
// Content-security policy

TEST(ContentSecurityPolicy, HasTheTenDirectivesInOrder) {
  // The policy is compared as a whole string, so order, separators and the missing final semicolon
  // are all fixed.
  EXPECT_EQ(content_security_policy(),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob: asset: https://asset.localhost; "
            "connect-src 'self' ipc: http://ipc.localhost https://webservicesp.anaf.ro https://api.anaf.ro; "
            "font-src 'self' data:; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; form-action 'self'");
  const std::string custom = content_security_policy({"ws.test.local:8443", "api.test.local"});
  EXPECT_NE(custom.find("; connect-src 'self' ipc: http://ipc.localhost https://ws.test.local:8443 "
                        "https://api.test.local; font-src"),
            std::string::npos)
      << custom;
}

TEST(ContentSecurityPolicy, HashesGoToTheFirstScriptSrc) {
  const std::vector<std::string> hashes = {"'sha256-A'", "'sha256-B'"};
  // Blanks are reduced to one and empty directives vanish. The name is matched without regard to
  // case but keeps its spelling, and a second script-src stays as it was. With no script-src at
  // all, a new one holding just the hashes is added at the end.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"default-src 'self'; script-src 'self'", "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'"},
      {"  script-src\t'self'  ;;  img-src  data: ; ", "script-src 'self' 'sha256-A' 'sha256-B'; img-src data:"},
      {"Script-Src 'self'; script-src 'none'", "Script-Src 'self' 'sha256-A' 'sha256-B'; script-src 'none'"},
      {"default-src 'self'", "default-src 'self'; script-src 'sha256-A' 'sha256-B'"},
  };
  for (const auto& [policy, expected] : cases) EXPECT_EQ(policy_with_script_hashes(policy, hashes), expected);
  // Without hashes the policy comes back unchanged.
  EXPECT_EQ(policy_with_script_hashes(kPolicy, {}), kPolicy);
}

// ---------------------------------------------------------------------------
// Hash sources

TEST(ScriptHashes, HashSourceIsSha256InBase64) {
  EXPECT_EQ(sha256_hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(sha256_hash_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // The quote and "sha256-" take 8 characters, the 32 hash bytes take 44 in base64 and the closing
  // quote 1, which makes 53 for an input of any length.
  EXPECT_EQ(sha256_hash_source(kThemeScript).size(), 53u);
}

TEST(ScriptHashes, InlineHashFollowsEveryBlankInsideTheScriptOnly) {
  // Gives an empty string unless exactly one script is found, so a page that was split wrongly
  // cannot pass for one with a hash.
  const auto page_hash = [](const std::string& html) {
    const auto scripts = inline_scripts(html);
    return scripts.size() == 1 ? sha256_hash_source(scripts[0]) : "";
  };
  const std::string base = "<head>\n  <script>\n    var a = 1;\n  </script>\n</head>";
  const std::string blank_inside = "<head>\n  <script>\n    var a  = 1;\n  </script>\n</head>";
  const std::string indent_inside = "<head>\n  <script>\n     var a = 1;\n  </script>\n</head>";
  const std::string blank_outside = "<head>\n   <script>\n    var a = 1;\n  </script>\n</head>";
  // If no script were found, two empty strings would compare equal below, so this has to hold
  // first.
  ASSERT_FALSE(page_hash(base).empty());
  EXPECT_NE(page_hash(base), page_hash(blank_inside));
  EXPECT_NE(page_hash(base), page_hash(indent_inside));
  EXPECT_EQ(page_hash(base), page_hash(blank_outside));
  // The hashed text runs from right after the opening tag to right before the closing one,
  // including the line break and the last indentation.
  EXPECT_EQ(page_hash(base), sha256_hash_source("\n    var a = 1;\n  "));
}

TEST(ScriptHashes, FindsTheInlineScriptsOfAPage) {
  // A script is inline when its tag has no src attribute; src without a value counts as one,
  // data-src does not. A ">" inside quotes does not end the tag, and "</scripts>" does not end the
  // script. Scripts inside comments, titles and styles are passed over. An empty script still
  // gives an empty string, and an unclosed one runs to the end of the page.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"<script>a</script>", {"a"}},
      {"<script></script>", {""}},
      {"<script src=\"/x.js\"></script><script>b</script>", {"b"}},
      {"<script type=module SRC=/x.js></script>", {}},
      {"<script src></script>", {}},
      {"<script data-src=\"x\">c</script>", {"c"}},
      {"<SCRIPT type=\"module\">d</SCRIPT >", {"d"}},
      {"<script title='a > b'>e</script>", {"e"}},
      {"<script>if (a < b) s = \"</scripts>\";</script>", {"if (a < b) s = \"</scripts>\";"}},
      {"<!-- <script>x</script> --><script>f</script>", {"f"}},
      {"<title><script>x</script></title><style>p{}/*<script>*/</style><script>g</script>", {"g"}},
      {"<scripts>x</scripts><script>h</script>", {"h"}},
      {"<p>1 < 2</p><script>\n  i\r\n</script>", {"\n  i\r\n"}},
      {"<script>j</script><script>k", {"j", "k"}},
  };
  for (const auto& [html, expected] : cases) {
    const auto found = inline_scripts(html);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), expected) << html;
  }
}

// ---------------------------------------------------------------------------
// MIME types and request decoding

TEST(MimeType, SignatureFirstThenExtension) {
  // The lengths are given because both texts contain zero bytes, at which a plain literal would
  // end.
  const std::string wasm("\0asm\x01\0\0\0\x01", 9);
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  struct Case {
    std::string content;
    std::string path;
    std::string mime;
  };
  // The content decides before the name, so the wasm bytes keep their type under ".bin". A name
  // ending in ".svg" is the exception and wins even over PNG bytes. The extension is taken from
  // the last path part only: in "dir.v2/README" the dot belongs to the folder, which leaves the
  // general binary type.
  const std::vector<Case> cases = {
      {wasm, "assets/engine.wasm", "application/wasm"},
      {wasm, "assets/engine.bin", "application/wasm"},
      {"wOF2\0\1\0\0"s, "f.woff2", "application/font-woff"},
      {"wOFF\0\1\0\0"s, "f.woff", "application/font-woff"},
      {png, "tavorin.png", "image/png"},
      {"%PDF-1.7\n", "sample-invoice.pdf", "application/pdf"},
      {png, "logo.svg", "image/svg+xml"},  // SVG is never sniffed
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "vite.svg", "image/svg+xml"},
      {"<!doctype html>", "index.html", "text/html"},
      {"export {};", "assets/a.js", "text/javascript"},
      {"export {};", "assets/a.mjs", "text/javascript"},
      {"body{}", "assets/a.css", "text/css"},
      {"{}", "manifest.json", "application/json"},
      {"hello", "robots.txt", "text/plain"},
      {"hello", "dir.v2/README", "application/octet-stream"},
      {"\0\0\1\0"s, "favicon.ico", "application/octet-stream"},
      {"", "", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(mime_type_for(c.content, c.path), c.mime) << c.path;
}

TEST(RequestDecoding, PercentDecodesAsUtf8WithReplacement) {
  const std::string fffd = "\xEF\xBF\xBD";
  // An incomplete or non-hex escape stays as text, so "%%41" keeps its first sign and gives "%A".
  // A sequence cut short, like %E2%82, becomes one replacement character. In a surrogate
  // (%ED%A0%80), a value above U+10FFFF (%F4%90%80%80) or an overlong form (C0 AF) each byte gets
  // its own. The last two rows show that raw bytes are checked the same way.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a%20b", "a b"},
      {"%C4%83%c8%9b", "\xC4\x83\xC8\x9B"},
      {"%2F%5c%2e", "/\\."},
      {"%00", "\0"s},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%%41", "%A"},
      {"%FF", fffd},
      {"%C4", fffd},
      {"%C4x", fffd + "x"},
      {"%E2%82", fffd},
      {"%E2%82%AC", "\xE2\x82\xAC"},
      {"%ED%A0%80", fffd + fffd + fffd},
      {"%F4%90%80%80", fffd + fffd + fffd + fffd},
      {"\xC0\xAF", fffd + fffd},
      {"ă", "ă"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode_utf8_lossy(in), out) << in;
}

}  // namespace
