/*
 * Recognises an upload by its resolved location and its name, and deletes a file only after that
 * test passes.
 */
#include "support/uploads.h"

#include <system_error>

namespace tavorin::support {

namespace fs = std::filesystem;

bool is_upload_file(const fs::path& data_dir, const fs::path& path) {
  if (data_dir.empty() || !path.is_absolute()) return false;
  std::error_code ec;
  // Both sides are resolved before comparing, so links and ".." count by where they lead:
  // data/sub/../x has the parent data.
  const auto dir = fs::weakly_canonical(data_dir, ec);
  if (ec) return false;
  const auto p = fs::weakly_canonical(path, ec);
  if (ec) return false;
  return p.parent_path() == dir && p.filename().string().rfind(kUploadPrefix, 0) == 0;
}

void remove_if_upload(const fs::path& data_dir, const fs::path& path) {
  if (!is_upload_file(data_dir, path)) return;
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace tavorin::support
