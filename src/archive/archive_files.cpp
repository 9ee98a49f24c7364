/*
 * Lists, sizes and copies document trees on disk. walk_files recurses through one root and hands
 * each file to a callback. union_of_folders merges several such walks into a list of ArchiveFile,
 * which total_size and copy_files_verified then take; nothing is kept between calls.
 */
#include "archive/archive_files.h"

#include <stdexcept>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "support/file_hash.h"
#include "support/private_files.h"

namespace tavorin::archive {

namespace fs = std::filesystem;

namespace {

// The program writes every file of the archive, the invoices and the receipts
// whole under "<name>.part" and renames it into place: a backup or a move
// that met one would pack or copy half a file, or fail reading it when the
// rename took it away meanwhile.
bool unfinished_write(const std::string& name) {
  // The size test leaves a file named just ".part" a document: "a.xml.part" is matched, ".part" is
  // not.
  return name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
}

void walk(const fs::path& dir, const std::string& prefix,
          const std::function<void(const std::string&, const fs::path&)>& visit) {
  for (const auto& e : fs::directory_iterator(dir)) {
    std::error_code ec;
    // The entry's own status, not its target's: a linked folder is never entered, so a link cycle
    // cannot make the recursion endless.
    const auto st = e.symlink_status(ec);
    if (ec || fs::is_symlink(st)) continue;
    const std::string rel = prefix + e.path().filename().string();
    if (fs::is_directory(st))
      walk(e.path(), rel + "/", visit);
    else if (fs::is_regular_file(st) && !unfinished_write(e.path().filename().string()))
      visit(rel, e.path());
  }
}

}  // namespace

void walk_files(const fs::path& root, const std::function<void(const std::string&, const fs::path&)>& visit) {
  std::error_code ec;
  // A root that is itself a link also visits nothing.
  if (!fs::is_directory(fs::symlink_status(root, ec))) return;
  walk(root, "", visit);
}

std::vector<ArchiveFile> union_of_folders(const std::vector<fs::path>& folders) {
  std::vector<ArchiveFile> out;
  std::unordered_set<std::string> seen;
  for (const auto& folder : folders) {
    try {
      walk_files(folder, [&](const std::string& rel, const fs::path& file) {
        // insert reports false for a path already seen, so the earlier folder's file wins.
        if (seen.insert(rel).second) out.push_back({rel, file});
      });
    } catch (const fs::filesystem_error&) {
    }
  }
  return out;
}

std::uint64_t total_size(const std::vector<ArchiveFile>& files) {
  std::uint64_t total = 0;
  for (const auto& f : files) {
    std::error_code ec;
    const auto n = fs::file_size(f.file, ec);
    if (!ec) total += n;
  }
  return total;
}

void copy_files_verified(const std::vector<ArchiveFile>& files, const fs::path& target) {
  try {
    support::make_private_dir(target);
    for (const auto& f : files) {
      const fs::path to = target / fs::path(f.relative);
      support::make_private_dirs_below(target, to.parent_path());
      fs::copy_file(f.file, to, fs::copy_options::overwrite_existing);
      // copy_file gives a new file the source's permission bits, so they are narrowed after the
      // copy.
      support::narrow_private_file(to);
    }
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
  // Verification starts once every copy is made; a digest missing on either side counts as a
  // difference.
  for (const auto& f : files) {
    const fs::path to = target / fs::path(f.relative);
    const auto a = support::file_sha256(f.file.string());
    const auto b = support::file_sha256(to.string());
    if (!a || !b || *a != *b) throw std::runtime_error("copia diferă de original: " + to.string());
  }
}

}  // namespace tavorin::archive
