#include "support/dest_path.h"

#include <sys/stat.h>

#include <string>
#include <system_error>

#include "error/app_error.h"
#include "support/text.h"

namespace tavorin::support {

namespace fs = std::filesystem;

namespace {

// The part of the last component after its last dot; none for "..", for a
// name without a dot or whose only dot comes first, and for bytes that are not
// text.
std::string extension_of(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last == "..") return {};
  const auto dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  const std::string_view ext = last.substr(dot + 1);
  if (!text::valid_utf8(ext)) return {};
  return std::string(ext);
}

bool has_parent_step(std::string_view path) {
  std::size_t i = 0;
  while (i <= path.size()) {
    auto j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (path.substr(i, j - i) == "..") return true;
    i = j + 1;
  }
  return false;
}

// `inner` equals `outer` or lies below it, component by component.
bool is_within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // the empty last element of "a/b/"
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

fs::path validate_dest_path(std::string_view path, const fs::path& data_dir) {
  if (!path.starts_with('/')) throw AppError::validation("Calea trebuie să fie absolută.");
  if (path.starts_with("//")) throw AppError::validation("Locațiile de rețea (UNC/SMB) nu sunt permise.");
  if (has_parent_step(path)) throw AppError::validation("Calea nu poate conține componente '..'.");
  const std::string ext = extension_of(path);
  if (ext != "csv" && ext != "xlsx" && ext != "xml" && ext != "txt" && ext != "zip")
    throw AppError::validation("Extensie fișier nepermisă: ." + ext + ". Permise: csv, xlsx, xml, txt, zip.");
  const fs::path p{std::string(path)};
  const fs::path parent = p.parent_path();
  if (parent.empty() || !p.has_filename()) throw AppError::validation("Cale invalidă.");
  std::error_code ec;
  const fs::path real_parent = fs::canonical(parent, ec);
  if (ec || !fs::is_directory(real_parent, ec)) throw AppError::validation("Directorul țintă nu există.");
  if (!data_dir.empty()) {
    // The data folder may not exist yet in a test; resolve what there is.
    std::error_code ec2;
    fs::path real_data = fs::weakly_canonical(data_dir, ec2);
    if (ec2) real_data = fs::absolute(data_dir).lexically_normal();
    if (is_within(real_parent, real_data))
      throw AppError::validation("Nu se poate scrie în dosarul de date al aplicației.");
  }
  struct stat st {};
  if (::lstat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw AppError::validation("Ținta nu este un fișier obișnuit.");
  return p;
}

}  // namespace tavorin::support
