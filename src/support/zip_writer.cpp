/*
 * Collects files and byte strings into a libzip archive that ends up at a path or in memory.
 * Adding an entry only registers its source and sets its options; libzip compresses and writes
 * when the archive is closed, so that is where read and write failures surface. Entries come
 * first, then one closing call, after which nothing may be added. A writer destroyed before
 * closing discards its work.
 */
#include "support/zip_writer.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tavorin::support {

struct ZipWriter::Archive {
  zip_t* z = nullptr;
  zip_source_t* memory = nullptr;  // the in-memory archive's buffer, kept past close
  ~Archive() {
    // Still set only when the archive was not closed, so unfinished changes are dropped here
    // rather than written.
    if (z) zip_discard(z);
    if (memory) zip_source_free(memory);
  }
};

namespace {

// Copies the message and then releases the error object, so the caller must not call
// zip_error_fini on it again.
std::string error_text(zip_error_t* e) {
  std::string t = zip_error_strerror(e);
  zip_error_fini(e);
  return t;
}

void dos_stamp(std::int64_t unix_time, std::uint16_t& time, std::uint16_t& date) {
  const std::time_t t = static_cast<std::time_t>(unix_time);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The MS-DOS fields start in 1980.
  if (tm.tm_year < 80) tm = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
  // Seconds are stored halved, so odd ones are lost. 2024-03-15 10:30:44 UTC packs to (10 << 11) |
  // (30 << 5) | 22 = 21462 for the time and (44 << 9) | (3 << 5) | 15 = 22639 for the date.
  time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace

ZipWriter::ZipWriter(const std::filesystem::path& path, std::int64_t unix_time, int level)
    : a_(new Archive), level_(level) {
  dos_stamp(unix_time, dos_time_, dos_date_);
  int err = 0;
  a_->z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!a_->z) {
    zip_error_t e;
    zip_error_init_with_code(&e, err);
    throw ZipWriteError(error_text(&e));
  }
}

ZipWriter::ZipWriter(std::int64_t unix_time) : a_(new Archive) {
  dos_stamp(unix_time, dos_time_, dos_date_);
  zip_error_t e;
  zip_error_init(&e);
  a_->memory = zip_source_buffer_create(nullptr, 0, 0, &e);
  if (!a_->memory) throw ZipWriteError(error_text(&e));
  a_->z = zip_open_from_source(a_->memory, ZIP_TRUNCATE, &e);
  if (!a_->z) throw ZipWriteError(error_text(&e));
  zip_error_fini(&e);
  // The archive keeps the buffer alive past zip_close; it is freed with ours.
  zip_source_keep(a_->memory);
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::set_options(std::int64_t index) {
  const auto i = static_cast<zip_uint64_t>(index);
  // The mode 0100600, a regular file only its owner may read and write, goes into the upper 16
  // bits of the attributes, where Unix unpackers look for it.
  if (zip_set_file_compression(a_->z, i, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level_)) != 0 ||
      zip_file_set_dostime(a_->z, i, dos_time_, dos_date_, 0) != 0 ||
      zip_file_set_external_attributes(a_->z, i, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(0100600) << 16) != 0)
    throw ZipWriteError(zip_strerror(a_->z));
}

void ZipWriter::add_file(const std::string& name, const std::filesystem::path& file) {
  // Start 0 and length -1 mean the whole file. It must still be there with the wanted content when
  // the archive is closed.
  zip_source_t* src = zip_source_file(a_->z, file.c_str(), 0, -1);
  if (!src) throw ZipWriteError(zip_strerror(a_->z));
  const zip_int64_t i = zip_file_add(a_->z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
  if (i < 0) {
    // libzip owns the source only once zip_file_add succeeds.
    zip_source_free(src);
    throw ZipWriteError(zip_strerror(a_->z));
  }
  set_options(i);
}

void ZipWriter::add_bytes(const std::string& name, std::string_view bytes) {
  // The buffer must outlive the writer's close: the archive owns a copy.
  char* copy = static_cast<char*>(std::malloc(bytes.size() ? bytes.size() : 1));
  if (!copy) throw ZipWriteError("out of memory");
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  zip_source_t* src = zip_source_buffer(a_->z, copy, bytes.size(), 1);
  if (!src) {
    std::free(copy);
    throw ZipWriteError(zip_strerror(a_->z));
  }
  const zip_int64_t i = zip_file_add(a_->z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
  if (i < 0) {
    // Frees the copy too, as the source already owns it; a separate std::free here would release
    // it twice.
    zip_source_free(src);
    throw ZipWriteError(zip_strerror(a_->z));
  }
  set_options(i);
}

void ZipWriter::close() {
  if (zip_close(a_->z) != 0) throw ZipWriteError(zip_strerror(a_->z));
  // zip_close has freed the handle, so it must be cleared or ~Archive would discard it again.
  // After a failed close the handle stays valid and is discarded there.
  a_->z = nullptr;
}

std::string ZipWriter::close_to_bytes() {
  // libzip removes an archive without entries instead of writing one: the
  // empty archive is its end record alone.
  if (zip_get_num_entries(a_->z, 0) == 0) return std::string("PK\x05\x06", 4) + std::string(18, '\0');
  close();
  zip_source_t* m = a_->memory;
  zip_stat_t st;
  zip_stat_init(&st);
  // Only after close does the memory source hold the finished archive, so its size is asked for
  // here and not earlier.
  if (zip_source_stat(m, &st) != 0 || zip_source_open(m) != 0)
    throw ZipWriteError(zip_error_strerror(zip_source_error(m)));
  std::string out(static_cast<std::size_t>(st.size), '\0');
  const zip_int64_t got = out.empty() ? 0 : zip_source_read(m, out.data(), out.size());
  zip_source_close(m);
  if (got < 0 || static_cast<std::size_t>(got) != out.size()) throw ZipWriteError("cannot read the archive back");
  return out;
}

}  // namespace tavorin::support
