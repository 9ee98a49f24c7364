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
// What the program packs compresses little: a PDF or an SPV ZIP not at all,
// XML some ten times, the database a few times. An entry of 4 MiB or more
// that would unpack to over 200 times its packed size, or an archive of
// 256 MiB or more unpacked that would unpack to over 50 times its file, is
// made to fill the disk, not to restore books.
inline constexpr std::uint64_t kRatioFloorEntry = 4ull << 20;
inline constexpr std::uint64_t kMaxEntryRatio = 200;
inline constexpr std::uint64_t kRatioFloorArchive = 256ull << 20;
inline constexpr std::uint64_t kMaxArchiveRatio = 50;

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
// with a backslash, "..", a link, encrypted, a duplicate, not of a shape the
// program writes), of a size (64 MiB a document, 16 GiB the database, the
// compression ratios above, the total against the free space less 1 GiB),
// or of a missing "data.db", as AppError Other. `archive_bytes` is the
// archive file's size.
struct RestorePlan {
  std::size_t database = 0;
  std::vector<RestoreEntry> entries;  // the documents, in the archive's order
  std::uint64_t total_bytes = 0;
};
RestorePlan plan_restore(support::ZipReader& zip, std::uint64_t free_bytes, std::uint64_t archive_bytes);

// Whether an entry name is one the program's backup writes: "data.db",
// "README.txt", "archive/sent/A/B/C/invoice.xml",
// "archive/received/A/B/C/invoice.xml" or ".../original.zip",
// "archive/declarations/A/B/C.xml" (a filed declaration's file),
// "invoices/A/B.xml" or ".pdf", "receipts/A/B.pdf", where each of A, B, C is
// a name the program makes of a fiscal code, a year, a number or an id
// (letters and digits of any script, "-", "." and "_", at most 64, never "."
// or ".."). A folder entry counts when it is the beginning of such a name.
bool program_entry_name(const std::string& name, bool folder);

// A name that could leave its folder however it is read: empty, absolute,
// with a drive, with a Windows separator, or with a ".." component.
bool unsafe_entry_name(const std::string& name);

// The refusal of an entry that would leave its destination folder.
std::string zip_slip_text(const std::string& name);

}  // namespace tavorin::archive
