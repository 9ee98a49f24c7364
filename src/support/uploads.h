#pragma once
#include <filesystem>
#include <string_view>

namespace tavorin::support {

// A file the page sends from a browser (tavorin serve, no open dialog) lands in
// the data folder under this prefix, private to the user, for the command that
// reads it (the restore of a backup); that command removes it once done, and a
// start removes any an interrupted run left.
inline constexpr std::string_view kUploadPrefix = "rovendra_upload_";

// True when `path` is such a file directly in `data_dir`.
bool is_upload_file(const std::filesystem::path& data_dir, const std::filesystem::path& path);

// Removes `path` when it is such a file; anything else is left alone.
void remove_if_upload(const std::filesystem::path& data_dir, const std::filesystem::path& path);

}  // namespace tavorin::support
