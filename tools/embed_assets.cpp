// Build-time generator: turns the front end's build output into an asset table.
//
//   embed_assets <dist_dir> <out_dir> <symbol_name>
//
// writes into <out_dir>:
//   <symbol_name>.bin  every file as one independent Brotli stream, back to back;
//   <symbol_name>.S    pulls the .bin into .rodata with .incbin, so the compiler
//                      never sees megabytes of brace-initialised bytes;
//   <symbol_name>.cpp  the entry table (path, offset, size), the hash sources of the
//                      script files and of each page's inline scripts, and the
//                      accessor `const AssetTable& tavorin::assets::<symbol_name>()`;
//   <symbol_name>.d    a depfile naming every file and folder read, so the build
//                      reruns this tool when anything in the folder changes.
// Files are only rewritten when their content changes, which keeps a rebuild of
// an unchanged front end from recompiling or relinking anything.
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets.h"

namespace fs = std::filesystem;

namespace {

constexpr int kQuality = 9;  // 11 compresses a few percent better at many times the build time
constexpr int kWindowBits = 22;

struct Input {
  std::string path;  // "/assets/index-DtqEjxKL.js"
  fs::path file;
  std::string bytes;
  std::string compressed;
};

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes `text` to `out` unless the file already holds exactly that.
void write_if_changed(const fs::path& out, const std::string& text) {
  std::error_code ec;
  if (fs::exists(out, ec) && fs::file_size(out, ec) == text.size() && read_all(out) == text) return;
  const fs::path tmp = out.string() + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!o) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, out);
}

bool is_text(const std::string& path) {
  for (const char* ext : {".html", ".js", ".mjs", ".css", ".svg", ".json", ".txt", ".map"}) {
    const std::size_t n = std::strlen(ext);
    if (path.size() >= n && path.compare(path.size() - n, n, ext) == 0) return true;
  }
  return false;
}

bool ends_with(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string compress(const std::string& bytes, bool text) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(kQuality, kWindowBits, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("brotli compression failed");
  out.resize(out_size);
  return out;
}

void compress_all(std::vector<Input>& inputs) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  const auto work = [&] {
    for (std::size_t i = next++; i < inputs.size(); i = next++) {
      try {
        inputs[i].compressed = compress(inputs[i].bytes, is_text(inputs[i].path));
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  const unsigned n = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 16);
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < std::min<std::size_t>(n, inputs.size()); ++t) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

// A C++ string literal; fixed-width octal escapes never swallow the next character.
std::string literal(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c < 0x20 || c >= 0x7f || c == '?') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else out += static_cast<char>(c);
  }
  out += '"';
  return out;
}

std::string view(std::string_view s) {
  return "std::string_view(" + literal(s) + ", " + std::to_string(s.size()) + ")";
}

std::string asm_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string depfile_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
  std::string hex;
  char buf[3];
  for (unsigned i = 0; i < len; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", md[i]);
    hex += buf;
  }
  return hex;
}

bool valid_identifier(const std::string& s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

int run(const fs::path& dist, const fs::path& out_dir, const std::string& symbol) {
  if (!valid_identifier(symbol)) {
    std::cerr << "embed_assets: symbol name '" << symbol << "' is not a C++ identifier\n";
    return 2;
  }
  if (!fs::is_directory(dist)) {
    std::cerr << "embed_assets: " << dist << " is not a folder\n";
    return 1;
  }

  std::vector<Input> inputs;
  std::vector<fs::path> folders{dist};
  for (auto it = fs::recursive_directory_iterator(dist); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory()) {
      folders.push_back(it->path());
      continue;
    }
    if (!it->is_regular_file()) continue;
    const std::string rel = it->path().lexically_relative(dist).generic_string();
    if (rel.find('\\') != std::string::npos) {
      // A backslash separates segments in a request, so such a file could never be served.
      std::cerr << "embed_assets: file name with a backslash: " << rel << "\n";
      return 1;
    }
    inputs.push_back({"/" + rel, it->path(), {}, {}});
  }
  std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.path < b.path; });
  std::sort(folders.begin(), folders.end());
  if (std::none_of(inputs.begin(), inputs.end(), [](const Input& i) { return i.path == "/index.html"; })) {
    std::cerr << "embed_assets: " << dist << " has no index.html\n";
    return 1;
  }
  for (Input& in : inputs) in.bytes = read_all(in.file);

  compress_all(inputs);

  std::string blob;
  std::vector<std::size_t> offsets;
  for (const Input& in : inputs) {
    offsets.push_back(blob.size());
    blob += in.compressed;
  }

  std::vector<std::string> script_hashes;
  struct Page {
    std::string path;
    std::vector<std::string> hashes;
  };
  std::vector<Page> pages;
  for (const Input& in : inputs) {
    if (ends_with(in.path, ".js")) script_hashes.push_back(tavorin::assets::sha256_hash_source(in.bytes));
    if (ends_with(in.path, ".html")) {
      Page page{in.path, {}};
      for (std::string_view script : tavorin::assets::inline_scripts(in.bytes))
        page.hashes.push_back(tavorin::assets::sha256_hash_source(script));
      if (!page.hashes.empty()) pages.push_back(std::move(page));
    }
  }

  fs::create_directories(out_dir);
  const fs::path out = fs::absolute(out_dir).lexically_normal();
  const fs::path bin_path = out / (symbol + ".bin");
  const fs::path asm_path = out / (symbol + ".S");
  const fs::path cpp_path = out / (symbol + ".cpp");
  const fs::path dep_path = out / (symbol + ".d");
  const std::string blob_symbol = "tavorin_assets_" + symbol + "_blob";

  std::ostringstream s;
  s << "/* Generated by embed_assets from " << dist.generic_string() << "; do not edit.\n"
    << "   " << inputs.size() << " files, " << blob.size() << " bytes, sha256 " << sha256_hex(blob) << " */\n"
    << "\t.section .rodata\n"
    << "\t.balign 16\n"
    << "\t.globl " << blob_symbol << "\n"
    << "\t.hidden " << blob_symbol << "\n"
    << "\t.type " << blob_symbol << ", %object\n"
    << blob_symbol << ":\n"
    << "\t.incbin " << asm_string(bin_path.string()) << "\n"
    << "\t.size " << blob_symbol << ", . - " << blob_symbol << "\n"
    << "\t.section .note.GNU-stack,\"\",%progbits\n";

  std::ostringstream c;
  c << "// Generated by embed_assets from " << dist.generic_string() << "; do not edit.\n"
    << "#include \"platform/assets.h\"\n\n"
    << "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char " << blob_symbol << "["
    << blob.size() << "];\n\n"
    << "namespace tavorin::assets {\nnamespace {\n\n"
    << "constinit const AssetEntry kEntries[] = {\n";
  for (std::size_t i = 0; i < inputs.size(); ++i)
    c << "    {" << view(inputs[i].path) << ", " << blob_symbol << " + " << offsets[i] << ", "
      << inputs[i].compressed.size() << "},\n";
  c << "};\n\n";
  if (!script_hashes.empty()) {
    c << "constinit const std::string_view kScriptHashes[] = {\n";
    for (const std::string& h : script_hashes) c << "    " << view(h) << ",\n";
    c << "};\n\n";
  }
  for (std::size_t p = 0; p < pages.size(); ++p) {
    c << "constinit const std::string_view kInline" << p << "[] = {\n";
    for (const std::string& h : pages[p].hashes) c << "    " << view(h) << ",\n";
    c << "};\n";
  }
  if (!pages.empty()) {
    c << "\nconstinit const PageScriptHashes kInlineScriptHashes[] = {\n";
    for (std::size_t p = 0; p < pages.size(); ++p)
      c << "    {" << view(pages[p].path) << ", kInline" << p << "},\n";
    c << "};\n";
  }
  c << "\nconstinit const AssetTable kTable{\n"
    << "    kEntries,\n"
    << "    " << (script_hashes.empty() ? "std::span<const std::string_view>{}" : "kScriptHashes") << ",\n"
    << "    " << (pages.empty() ? "std::span<const PageScriptHashes>{}" : "kInlineScriptHashes") << ",\n"
    << "};\n\n"
    << "}  // namespace\n\n"
    << "const AssetTable& " << symbol << "() { return kTable; }\n\n"
    << "}  // namespace tavorin::assets\n";

  std::ostringstream d;
  d << depfile_escape(cpp_path.string()) << ":";
  for (const fs::path& f : folders) d << " \\\n  " << depfile_escape(f.string());
  for (const Input& in : inputs) d << " \\\n  " << depfile_escape(in.file.string());
  d << "\n";

  write_if_changed(bin_path, blob);
  write_if_changed(asm_path, s.str());
  write_if_changed(cpp_path, c.str());
  write_if_changed(dep_path, d.str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed_assets <dist_dir> <out_dir> <symbol_name>\n";
    return 2;
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    const int rc = run(argv[1], argv[2], argv[3]);
    if (std::getenv("EMBED_ASSETS_TIMING") != nullptr) {
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      std::cerr << "embed_assets: " << ms << " ms\n";
    }
    return rc;
  } catch (const std::exception& e) {
    std::cerr << "embed_assets: " << e.what() << "\n";
    return 1;
  }
}
