#pragma once
// Writing a ZIP archive with libzip: every entry compressed with Deflate (at
// level 6 unless the writer is given another), one modification time (the writer's start, in the MS-DOS fields),
// no encryption, no comment; ZIP64 fields only where an entry needs them.
// Files are streamed into the archive when it is closed, never held whole.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavorin::support {

class ZipWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZipWriter {
 public:
  // Starts an archive at `path` (written to a temporary file of libzip's
  // beside it and put in place by `close`); `unix_time` is every entry's
  // modification time. An existing file's permissions are kept.
  ZipWriter(const std::filesystem::path& path, std::int64_t unix_time, int level = 6);
  // An archive in memory, for `close_to_bytes`.
  explicit ZipWriter(std::int64_t unix_time);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // The file's bytes under `name`, read when the archive is closed. Throws
  // ZipWriteError (a second entry of the same name, among others).
  void add_file(const std::string& name, const std::filesystem::path& file);
  // `bytes` under `name`, copied now.
  void add_bytes(const std::string& name, std::string_view bytes);
  // Writes the central directory and closes. Throws ZipWriteError.
  void close();
  // The same for an archive in memory: its bytes.
  std::string close_to_bytes();

 private:
  void set_options(std::int64_t index);
  struct Archive;
  std::unique_ptr<Archive> a_;
  std::uint16_t dos_time_ = 0, dos_date_ = 0;
  int level_ = 6;
};

}  // namespace tavorin::support
