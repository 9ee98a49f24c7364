#pragma once
// What each domain declares it owns, in src/<domain>/OWNS: data the ownership
// and include checks read (tests/unit/sql_placement_test.cpp,
// tests/unit/include_placement_test.cpp). One statement a line, `#` starts a
// comment:
//   table <name>                    a table only this domain's stores name
//   read <header>                   a header (from the domain's folder) other
//                                   domains include to read or write through it
//   uses <file> <table>...: <why>   a store of this domain (from its folder) that
//                                   names another domain's tables, and why
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavorin::owns {

struct ForeignUse {
  std::string file;  // from the domain's folder
  std::set<std::string> tables;
  std::string reason;
};

struct DomainOwns {
  std::string folder;
  std::set<std::string> tables;
  std::set<std::string> reads;  // from the domain's folder
  std::vector<ForeignUse> uses;
};

inline std::string owns_trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// One declaration; a line it cannot read goes to `errors` as
// "<folder>/OWNS:<line>: <why>".
inline DomainOwns parse_owns(const std::string& folder, const std::string& text, std::vector<std::string>& errors) {
  DomainOwns d;
  d.folder = folder;
  std::istringstream lines(text);
  int n = 0;
  for (std::string raw; std::getline(lines, raw);) {
    ++n;
    const std::string where = folder + "/OWNS:" + std::to_string(n) + ": ";
    std::string line = raw;
    std::string reason;
    const bool is_use = line.rfind("uses ", 0) == 0;
    if (is_use) {
      const auto colon = line.find(':');
      if (colon == std::string::npos || owns_trim(line.substr(colon + 1)).empty()) {
        errors.push_back(where + "a `uses` line ends with \": <why>\"");
        continue;
      }
      reason = owns_trim(line.substr(colon + 1));
      line = line.substr(0, colon);
    } else if (const auto hash = line.find('#'); hash != std::string::npos) {
      line = line.substr(0, hash);
    }
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    if (w[0] == "table" && w.size() == 2) {
      if (!d.tables.insert(w[1]).second) errors.push_back(where + w[1] + " is declared twice");
    } else if (w[0] == "read" && w.size() == 2) {
      const std::filesystem::path h(w[1]);
      if (h.extension() != ".h")
        errors.push_back(where + w[1] + " is not a header");
      else if (h.stem().string().ends_with("_store"))
        errors.push_back(where + w[1] + " is a store: others read through the domain's functions, not its SQL");
      else
        d.reads.insert(w[1]);
    } else if (w[0] == "uses" && w.size() >= 3) {
      ForeignUse u{w[1], {w.begin() + 2, w.end()}, reason};
      d.uses.push_back(std::move(u));
    } else {
      errors.push_back(where + "not a `table`, `read` or `uses` line: " + owns_trim(raw));
    }
  }
  return d;
}

// The declarations of every folder of `src` that has one, by folder.
inline std::map<std::string, DomainOwns> read_all_owns(const std::filesystem::path& src,
                                                      std::vector<std::string>& errors) {
  std::map<std::string, DomainOwns> out;
  for (const auto& e : std::filesystem::directory_iterator(src)) {
    if (!e.is_directory() || !std::filesystem::exists(e.path() / "OWNS")) continue;
    std::ifstream in(e.path() / "OWNS", std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string folder = e.path().filename().string();
    out.emplace(folder, parse_owns(folder, buf.str(), errors));
  }
  return out;
}

}  // namespace tavorin::owns
