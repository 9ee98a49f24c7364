#pragma once
// The archive the e-TVA statement comes in: a ZIP of JSON files, read within
// limits. Pure functions over the bytes (the download is etva.h's).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

namespace tavorin::decl {

struct EtvaJsonFile {
  std::string name;  // as stored in the archive
  std::string json;  // the entry's whole UTF-8 text
};
Json etva_files_json(const std::vector<EtvaJsonFile>& files);

// The limits of an answer: the body, the entries it may list, all its JSON
// unpacked together. Past one: Other "Răspunsul e-TVA depășește limita admisă.".
inline constexpr std::size_t kEtvaMaxBody = 20u * 1024 * 1024;
inline constexpr std::size_t kEtvaMaxEntries = 100;
inline constexpr std::size_t kEtvaMaxUnpacked = 50u * 1024 * 1024;
inline constexpr const char* kEtvaTooLarge = "Răspunsul e-TVA depășește limita admisă.";

// The JSON entries of an answer, in archive order (names ending in ".json"
// in any letter case). Errors (Other): "Arhivă e-TVA invalidă: {}",
// "Intrare zip {}: {}", "Citire {}: {}", "Arhiva e-TVA nu conține fișiere
// JSON." and the limit text.
std::vector<EtvaJsonFile> etva_json_files(std::string_view zip_bytes);

}  // namespace tavorin::decl
