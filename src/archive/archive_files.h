#pragma once
// Walks, sizes and copies of the document folders. Links are neither
// followed nor copied: a link inside the archive could point anywhere on the
// disk, and its target is not the books' file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavorin::archive {

// The regular files under `root`, depth first in the order the file system
// lists them, a subfolder walked where it is met; `visit` gets the path below
// `root` with "/" between the components and the file's full path. A file
// still being written by the program (support::write_private_file's
// "<name>.part", renamed into place when whole) is no document yet and is
// left out. A missing `root` visits nothing. Throws
// std::filesystem::filesystem_error when a folder cannot be listed.
void walk_files(const std::filesystem::path& root,
                const std::function<void(const std::string& relative, const std::filesystem::path& file)>& visit);

// One file of the archive: its path below the archive folder ("/" between
// the components) and where it lies.
struct ArchiveFile {
  std::string relative;
  std::filesystem::path file;
};

// The files of several folders that together make the archive, the first
// folder's files first: a path below a later folder that an earlier one
// already holds is left out, so each archive path is there once. Folders that
// cannot be listed give what could be listed.
std::vector<ArchiveFile> union_of_folders(const std::vector<std::filesystem::path>& folders);

// The bytes of the files, as their folder listing gives them (0 for one that
// went away).
std::uint64_t total_size(const std::vector<ArchiveFile>& files);

// Copies each file to its place below `target` (folders created private,
// files 0600, an existing file of that name replaced), then reads each copy
// back and compares size and SHA-256 with its source. Throws
// std::runtime_error with the system's text or the name of the first copy
// that differs.
void copy_files_verified(const std::vector<ArchiveFile>& files, const std::filesystem::path& target);

}  // namespace tavorin::archive
