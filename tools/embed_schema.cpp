// Build-time generator: turns schema/NNNN_description.sql into a C++ table of
// migrations with their exact bytes and SHA-384 checksums.
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

static std::string literal(const std::string& s) {
  // Octal escapes of fixed width never swallow the next character.
  std::string out;
  out.reserve(s.size() * 2);
  out += '"';
  int col = 0;
  for (unsigned char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') { out += "\\n\"\n\""; col = 0; continue; }
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c >= 0x7f || c == '?') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else out += static_cast<char>(c);
    if (++col > 200) { out += "\"\n\""; col = 0; }
  }
  out += '"';
  return out;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_schema <schema_dir> <out.cpp>\n";
    return 2;
  }
  const fs::path dir = argv[1];
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".sql") files.push_back(e.path());
  std::sort(files.begin(), files.end());

  const std::regex name_re("^([0-9]{4})_([a-z0-9_]+)\\.sql$");
  std::ostringstream o;
  o << "// Generated from schema/*.sql at build time. Do not edit.\n"
       "#include \"db/migrate.h\"\n\nnamespace tavorin::db {\nnamespace {\n";
  std::vector<std::string> entries;
  long long last = 0;
  for (auto& f : files) {
    std::smatch m;
    const std::string fname = f.filename().string();
    if (!std::regex_match(fname, m, name_re)) {
      std::cerr << "embed_schema: bad migration file name " << fname << "\n";
      return 1;
    }
    long long version = std::stoll(m[1]);
    if (version <= last) {
      std::cerr << "embed_schema: duplicate version " << version << "\n";
      return 1;
    }
    last = version;
    std::string desc = m[2];
    std::replace(desc.begin(), desc.end(), '_', ' ');
    const std::string sql = read_all(f);
    unsigned char md[64];
    unsigned int mdlen = 0;
    EVP_Digest(sql.data(), sql.size(), md, &mdlen, EVP_sha384(), nullptr);
    std::ostringstream cs;
    for (unsigned i = 0; i < mdlen; ++i) {
      if (i) cs << ',';
      cs << static_cast<int>(md[i]);
    }
    o << "const char sql_" << version << "[] = " << literal(sql) << ";\n";
    std::ostringstream e;
    e << "  {" << version << ", " << literal(desc) << ", std::string_view(sql_" << version << ", "
      << sql.size() << "), {" << cs.str() << "}, false}";
    entries.push_back(e.str());
  }
  o << "const EmbeddedMigration kAll[] = {\n";
  for (size_t i = 0; i < entries.size(); ++i) o << entries[i] << (i + 1 < entries.size() ? ",\n" : "\n");
  if (entries.empty()) o << "  {0, \"\", {}, {}, false}\n";
  o << "};\n}  // namespace\n\nstd::span<const EmbeddedMigration> embedded_migrations() {\n"
    << "  return std::span<const EmbeddedMigration>(kAll, " << entries.size() << ");\n}\n\n}  // namespace tavorin::db\n";

  const std::string text = o.str();
  const fs::path out = argv[2];
  fs::create_directories(out.parent_path());
  if (fs::exists(out) && read_all(out) == text) return 0;  // keep the timestamp: no rebuild
  std::ofstream(out, std::ios::binary) << text;
  return 0;
}
