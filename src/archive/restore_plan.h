#pragma once
// A backup archive read for its restore, from its directory alone and before
// any byte is unpacked: which entry is the database, where each document
// goes, and the first reason to refuse the archive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/zip_reader.h"

namespace tavorin::archive {

// The limits a backup archive is read within.
inline constexpr std::size_t kMaxBackupEntries = 2'000'000;
inline constexpr std::uint64_t kMaxDocumentBytes = 64ull << 20;
inline constexpr std::uint64_t kMaxDatabaseBytes = 16ull << 30;
inline constexpr std::uint64_t kFreeSpaceReserve = 1ull << 30;

// Where a backup entry goes: the database, a file under one of the three
// roots, or nowhere (README and anything else).
struct RestoreEntry {
  enum class Kind { Database, Archive, Invoices, Receipts };
  std::size_t index;
  Kind kind;
  std::string rest;  // the path below its root ("sent/2026/x.xml")
  bool folder;
};

// The plan of a restore read from the archive's directory alone, before any
// byte is unpacked: the first refusal of a name (absolute, with a drive,
// with a backslash, "..", a link, encrypted, a duplicate), of a size
// (64 MiB a document, 16 GiB the database, the total against the free space
// less 1 GiB), or of a missing "data.db", as AppError Other.
struct RestorePlan {
  std::size_t database = 0;
  std::vector<RestoreEntry> entries;  // the documents, in the archive's order
  std::uint64_t total_bytes = 0;
};
RestorePlan plan_restore(support::ZipReader& zip, std::uint64_t free_bytes);

// A name that could leave its folder however it is read: empty, absolute,
// with a drive, with a Windows separator, or with a ".." component.
bool unsafe_entry_name(const std::string& name);

// The refusal of an entry that would leave its destination folder.
std::string zip_slip_text(const std::string& name);

}  // namespace tavorin::archive
