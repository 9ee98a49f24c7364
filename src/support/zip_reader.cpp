/*
 * Opens a ZIP archive through libzip, from memory or from a file, and unpacks its entries under
 * the caller's limits. Both constructors end in count_entries, so an archive listing too many
 * entries never becomes a usable reader. All content goes through read_to, which read merely
 * collects into a string. The total of unpacked bytes lives in the reader and grows over its whole
 * life, so the order and number of reads decide when the total limit is reached.
 */
#include "support/zip_reader.h"

#include <zip.h>

#include <algorithm>

namespace tavorin::support {

namespace {

ZipError::Opening opening_of(int code) {
  switch (code) {
    case ZIP_ER_NOZIP:
      return ZipError::Opening::NotAZip;
    case ZIP_ER_EXISTS:
      return ZipError::Opening::DuplicateNames;
    case ZIP_ER_INCONS:
      return ZipError::Opening::Inconsistent;
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
      return ZipError::Opening::Unreadable;
    default:
      return ZipError::Opening::Other;
  }
}

}  // namespace

// Owns the libzip handle. zip_discard closes it without writing anything, and the null test covers
// a constructor that throws before the archive is open.
struct ZipReader::Archive {
  zip_t* z = nullptr;
  ~Archive() {
    if (z) zip_discard(z);
  }
};

ZipReader::ZipReader(std::string_view bytes, const ZipLimits& limits) : archive_(new Archive), limits_(limits) {
  zip_error_t err;
  zip_error_init(&err);
  // libzip takes no empty buffer as a source; an empty answer is no archive.
  static const char kNothing = 0;
  // The 0 before &err tells libzip not to free the buffer: it reads the caller's bytes in place,
  // which is why they must outlive the reader.
  zip_source_t* src = zip_source_buffer_create(bytes.empty() ? &kNothing : bytes.data(), bytes.size(), 0, &err);
  if (!src) {
    const std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    throw ZipError(ZipError::Kind::Archive, text);
  }
  archive_->z = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!archive_->z) {
    // The message and the code are taken out before zip_error_fini, which releases what the
    // message may point to.
    const std::string text = zip_error_strerror(&err);
    const auto opening = opening_of(zip_error_code_zip(&err));
    zip_error_fini(&err);
    // libzip takes over the source only when the open succeeds; on failure it is still ours to
    // free.
    zip_source_free(src);
    throw ZipError(ZipError::Kind::Archive, text, opening);
  }
  zip_error_fini(&err);
  count_entries();
}

ZipReader::ZipReader(const ZipFile& file, const ZipLimits& limits) : archive_(new Archive), limits_(limits) {
  int err = 0;
  archive_->z = zip_open(file.path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!archive_->z) {
    zip_error_t e;
    // zip_open reports a bare code, so an error object is built around it just to get the text.
    zip_error_init_with_code(&e, err);
    const std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    throw ZipError(ZipError::Kind::Archive, text, opening_of(err));
  }
  count_entries();
}

ZipReader::~ZipReader() = default;

void ZipReader::count_entries() {
  const zip_int64_t n = zip_get_num_entries(archive_->z, 0);
  // libzip answers -1 when it has no archive to count, and the test turns that into 0 instead of a
  // huge unsigned number.
  entries_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (entries_ > limits_.max_entries)
    throw ZipError(ZipError::Kind::Limit, "arhiva are " + std::to_string(entries_) + " intrări (cel mult " +
                                              std::to_string(limits_.max_entries) + ")");
}

std::string ZipReader::name(std::size_t index) const {
  const char* raw = zip_get_name(archive_->z, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
  if (!raw) throw ZipError(ZipError::Kind::Entry, zip_strerror(archive_->z));
  return raw;
}

std::string ZipReader::read(std::size_t index) {
  std::string out;
  read_to(index, [&](std::string_view piece) { out.append(piece); });
  return out;
}

ZipReader::EntryInfo ZipReader::info(std::size_t index) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_->z, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &st) != 0)
    throw ZipError(ZipError::Kind::Entry, zip_strerror(archive_->z));
  EntryInfo out;
  // A field counts only when libzip marks it valid; otherwise the default of 0 or false stays.
  // read_to then accepts such an entry only if it unpacks to nothing.
  if (st.valid & ZIP_STAT_SIZE) out.size = st.size;
  if (st.valid & ZIP_STAT_COMP_SIZE) out.comp_size = st.comp_size;
  out.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive_->z, static_cast<zip_uint64_t>(index), 0, &opsys, &attributes) == 0 &&
      opsys == ZIP_OPSYS_UNIX)
    out.link = ((attributes >> 16) & 0170000) == 0120000;
  const std::string n = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
  out.folder = !n.empty() && n.back() == '/';
  return out;
}

void ZipReader::read_to(std::size_t index, const std::function<void(std::string_view)>& sink) {
  struct Closer {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
  };
  const std::uint64_t declared = info(index).size;
  std::unique_ptr<zip_file_t, Closer> f(zip_fopen_index(archive_->z, static_cast<zip_uint64_t>(index), 0));
  if (!f) throw ZipError(ZipError::Kind::Entry, zip_strerror(archive_->z));
  std::size_t done = 0;
  char buf[65536];
  for (;;) {
    // Read one byte past the limit at most: enough to know it was passed.
    const std::size_t room = std::min(limits_.max_entry_bytes - std::min(limits_.max_entry_bytes, done),
                                      limits_.max_total_bytes - std::min(limits_.max_total_bytes, total_));
    // SIZE_MAX + 1 would wrap to 0, and a read of 0 bytes would look like the end of the entry.
    const std::size_t want = std::min<std::size_t>(sizeof buf, room == SIZE_MAX ? room : room + 1);
    const zip_int64_t got = zip_fread(f.get(), buf, want);
    if (got < 0) {
      // The one failure a damaged entry usually gives, said in the program's words.
      if (zip_error_code_zip(zip_file_get_error(f.get())) == ZIP_ER_CRC)
        throw ZipError(ZipError::Kind::Read, "suma de control a intrării " + std::to_string(index) + " nu se potrivește");
      throw ZipError(ZipError::Kind::Read, zip_file_strerror(f.get()));
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
    // Never reset, so reading one entry twice counts it twice, and the bytes of a read that failed
    // stay counted.
    total_ += static_cast<std::size_t>(got);
    if (done > limits_.max_entry_bytes || total_ > limits_.max_total_bytes)
      throw ZipError(ZipError::Kind::Limit, "intrarea " + std::to_string(index) + " depășește limita de dezarhivare");
    // Both checks come before the sink call, so the sink never receives a piece that passes a
    // limit or the declared size.
    if (done > declared)
      throw ZipError(ZipError::Kind::Read, "intrarea " + std::to_string(index) + " depășește mărimea declarată");
    sink(std::string_view(buf, static_cast<std::size_t>(got)));
  }
  // A short entry shows only at the end, when the sink already has its pieces, so whoever uses
  // read_to must treat them as provisional until it returns.
  if (done != declared)
    throw ZipError(ZipError::Kind::Read, "intrarea " + std::to_string(index) + " nu are mărimea declarată");
}

}  // namespace tavorin::support
