/*
 * Unpacks the e-TVA archive in memory and returns its JSON files as text, in archive order.
 * Opening, naming and reading an entry can each fail, and those zip errors are turned into
 * AppError messages for the user; one bad JSON entry refuses the whole archive. etva_files_json
 * then renders the list.
 */
#include "declarations/vat/etva_archive.h"

#include <optional>

#include "error/app_error.h"
#include "support/text.h"
#include "support/zip_reader.h"

namespace tavorin::decl {

namespace {

bool ends_with_json(std::string_view name) {
  const std::string lower = text::ascii_lower(name);
  return lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".json") == 0;
}

}  // namespace

Json etva_files_json(const std::vector<EtvaJsonFile>& files) {
  Json a = Json::array();
  for (const auto& f : files) {
    Json o = Json::object();
    o["name"] = f.name;
    // The content is passed on as a string; it is neither parsed nor checked as JSON here.
    o["json"] = f.json;
    a.push_back(std::move(o));
  }
  return a;
}

std::vector<EtvaJsonFile> etva_json_files(std::string_view zip_bytes) {
  support::ZipLimits limits;
  limits.max_entries = kEtvaMaxEntries;
  limits.max_entry_bytes = kEtvaMaxUnpacked;
  limits.max_total_bytes = kEtvaMaxUnpacked;
  // Optional so that the reader can be built inside the try block and still be used after it.
  std::optional<support::ZipReader> zip;
  try {
    zip.emplace(zip_bytes, limits);
  } catch (const support::ZipError& e) {
    if (e.kind() == support::ZipError::Kind::Limit) throw AppError::other(kEtvaTooLarge);
    throw AppError::other(std::string("Arhivă e-TVA invalidă: ") + e.what());
  }
  std::vector<EtvaJsonFile> out;
  for (std::size_t i = 0; i < zip->size(); ++i) {
    std::string name;
    try {
      name = zip->name(i);
    } catch (const support::ZipError& e) {
      throw AppError::other("Intrare zip " + std::to_string(i) + ": " + e.what());
    }
    // Other entries are skipped before they are read, so their content cannot cause a refusal
    // here.
    if (!ends_with_json(name)) continue;
    std::string body;
    try {
      body = zip->read(i);
    } catch (const support::ZipError& e) {
      if (e.kind() == support::ZipError::Kind::Limit) throw AppError::other(kEtvaTooLarge);
      if (e.kind() == support::ZipError::Kind::Entry)
        throw AppError::other("Intrare zip " + std::to_string(i) + ": " + e.what());
      throw AppError::other("Citire " + name + ": " + e.what());
    }
    if (!text::valid_utf8(body)) throw AppError::other("Citire " + name + ": conținutul nu este text UTF-8 valid");
    out.push_back({std::move(name), std::move(body)});
  }
  if (out.empty()) throw AppError::other("Arhiva e-TVA nu conține fișiere JSON.");
  return out;
}

}  // namespace tavorin::decl
