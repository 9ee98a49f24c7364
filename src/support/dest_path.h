#pragma once
// The one check of a path the user chose for a file the program writes
// (declarations, reports, registers, exports, backups).
#include <filesystem>
#include <string_view>

namespace tavorin::support {

// Answers `path` unchanged once it is a place an export may be written to, or
// throws AppError Validation with the reason, checked in this order:
//  1. absolute (a leading "/"): "Calea trebuie să fie absolută."
//  2. not a network or device location (a leading "//"):
//     "Locațiile de rețea (UNC/SMB) nu sunt permise."
//  3. no ".." component: "Calea nu poate conține componente '..'."
//  4. extension exactly csv, xlsx, xml, txt or zip (lower case):
//     "Extensie fișier nepermisă: .{ext}. Permise: csv, xlsx, xml, txt, zip."
//  5. a parent folder: "Cale invalidă."
//  6. the parent folder exists (through links): "Directorul țintă nu există."
//  7. the parent folder (resolved) is not inside `data_dir`, which holds the
//     books themselves: "Nu se poate scrie în dosarul de date al aplicației."
//  8. the target, when it exists, is a regular file and not a link, folder,
//     device, pipe or socket: "Ținta nu este un fișier obișnuit."
// It reads the file system and changes nothing. The write itself goes to a
// temporary file beside the target and is renamed over it, so a target is
// either replaced whole or left as it was.
std::filesystem::path validate_dest_path(std::string_view path, const std::filesystem::path& data_dir);

}  // namespace tavorin::support
