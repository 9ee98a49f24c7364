#pragma once
// Namespace: tavorin::fixture (put_file, zip_entries).
// Files for the archive tests: one written with its folders, and the entries
// of a ZIP file in their order, read through the program's bounded reader.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/zip_reader.h"

namespace tavorin::fixture {

inline std::string put_file(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  return p.string();
}

inline std::vector<std::pair<std::string, std::string>> zip_entries(const std::filesystem::path& zip_file) {
  support::ZipReader z(support::ZipFile{zip_file}, {});
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 0; i < z.size(); ++i) out.emplace_back(z.name(i), z.read(i));
  return out;
}

}  // namespace tavorin::fixture
