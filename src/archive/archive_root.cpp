/*
 * Resolves which folders hold the archive and which files they contribute. Both archive_root
 * overloads go through override_or, which prefers the stored setting, once checked_override
 * accepts it, to the default folder. archive_folders builds on that root and archive_files merges
 * the result, while adopt_machine_archive_override moves an older machine-wide setting into the
 * data folder's own.
 */
#include "archive/archive_root.h"

#include <system_error>

#include "archive/archive_store.h"
#include "db/machine_settings.h"
#include "db/settings.h"
#include "error/app_error.h"
#include "state/app.h"

namespace tavorin::archive {

namespace fs = std::filesystem;

fs::path default_archive_dir(App& app) {
  try {
    return app.app_data_dir() / "archive";
  } catch (const AppError& e) {
    throw AppError::other(e.text());
  }
}

fs::path checked_override(const std::string& stored) {
  fs::path p(stored);
  auto refuse = [&] {
    return AppError::validation("Dosarul arhivei din setări nu este o cale absolută și canonică: " + stored);
  };
  if (!p.is_absolute()) throw refuse();
  // A trailing separator is dropped first, so "/x/arh/" is accepted and returned as "/x/arh"; the
  // root path itself stays as it is.
  if (!p.has_filename() && p != p.root_path()) p = p.parent_path();
  std::error_code ec;
  const auto canon = fs::weakly_canonical(p, ec);
  // Compared as text: doubled separators would pass an element-wise comparison.
  if (ec || canon.native() != p.native()) throw refuse();
  return p;
}

namespace {

fs::path override_or(const fs::path& fallback, db::Pool& pool) {
  std::optional<std::string> stored;
  try {
    stored = db::read_setting(pool, "archive_path_override");
  } catch (...) {
  }
  // Checked outside the try: a failed read falls back to the default, but a stored path that is
  // not canonical throws to the caller.
  if (stored && !stored->empty()) return checked_override(*stored);
  return fallback;
}

}  // namespace

fs::path archive_root(App& app, db::Pool& pool) { return override_or(default_archive_dir(app), pool); }

fs::path archive_root(const fs::path& data_dir, db::Pool& pool) { return override_or(data_dir / "archive", pool); }

bool adopt_machine_archive_override(App& app, db::Pool& pool) {
  constexpr const char* kKey = "archive_path_override";
  const auto machine = pool.machine_settings();
  const auto folder = pool.folder_settings();
  if (!machine || !folder) return false;
  const auto old = machine->read(kKey);
  if (!old || old->empty()) return false;
  if (folder->read(kKey)) return false;  // the folder has its own already
  bool named = false;
  {
    auto c = pool.acquire();
    for (const auto& p : list_all_document_paths(*c))
      if (!p.empty() && path_within(fs::path(*old), fs::path(p))) {
        named = true;
        break;
      }
  }
  // With no document path as proof, adoption goes on only when data_dir_named() is false, and the
  // machine's entry is then kept.
  if (!named && app.data_dir_named()) return false;
  // Written here before the machine's entry is cleared, so a failed write leaves the old value in
  // place.
  folder->write(kKey, *old);
  if (named) machine->write(kKey, std::nullopt);
  return true;
}

std::vector<fs::path> archive_folders(App& app, db::Pool& pool) {
  const fs::path root = archive_root(app, pool);
  // The root goes first because union_of_folders keeps the first file it meets for each relative
  // path.
  std::vector<fs::path> out{root};
  const fs::path fallback = default_archive_dir(app);
  if (fallback.lexically_normal() != root.lexically_normal() && holds_files(fallback)) out.push_back(fallback);
  return out;
}

std::vector<ArchiveFile> archive_files(App& app, db::Pool& pool) {
  return union_of_folders(archive_folders(app, pool));
}

// Stops at the first file found; a missing folder, a link or a listing error answers false.
bool holds_files(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) return true;
  return false;
}

// Purely textual, links are not resolved. Whole components are compared: "/a/b" contains
// "/a/b/c.xml" and itself, but not "/a/bc".
bool path_within(const fs::path& root, const fs::path& inner) {
  const auto r = root.lexically_normal();
  const auto p = inner.lexically_normal();
  auto ri = r.begin(), pi = p.begin();
  for (; ri != r.end(); ++ri, ++pi) {
    // "/a/b/" ends in an empty component, which would match nothing in "/a/b/c.xml" and make the
    // answer false.
    if (ri->empty() && std::next(ri) == r.end()) break;  // a trailing separator of the root
    if (pi == p.end() || *ri != *pi) return false;
  }
  return true;
}

}  // namespace tavorin::archive
