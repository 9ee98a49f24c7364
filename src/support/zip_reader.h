#pragma once
// Reading a ZIP archive held in memory (an answer of ANAF, an SPV download)
// within the caller's limits: how many entries it may list, how much one entry
// and all entries together may unpack to. What an entry claims of itself is
// not trusted; only what it unpacks to counts, so a small archive that would
// unpack to gigabytes stops at the limit.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavorin::support {

struct ZipLimits {
  std::size_t max_entries = SIZE_MAX;      // entries the archive may list
  std::size_t max_entry_bytes = SIZE_MAX;  // one entry unpacked
  std::size_t max_total_bytes = SIZE_MAX;  // every entry read so far, unpacked, together
};

class ZipError : public std::runtime_error {
 public:
  enum class Kind {
    Archive,  // not a readable archive
    Entry,    // an entry that cannot be opened
    Read,     // an entry whose data cannot be read (corrupt, bad checksum)
    Limit,    // a limit of ZipLimits passed
  };
  // Why an archive could not be opened (Kind Archive), as the library tells it.
  enum class Opening {
    Other,
    NotAZip,         // no ZIP structure at all
    DuplicateNames,  // two entries of one name in the directory
    Inconsistent,    // the directory and the entries disagree (cut short, tampered with)
    Unreadable,      // the file cannot be opened or read
  };
  ZipError(Kind kind, const std::string& text, Opening opening = Opening::Other)
      : std::runtime_error(text), kind_(kind), opening_(opening) {}
  Kind kind() const { return kind_; }
  Opening opening() const { return opening_; }

 private:
  Kind kind_;
  Opening opening_;
};

// An archive named by its file rather than held in memory.
struct ZipFile {
  std::filesystem::path path;
};

class ZipReader {
 public:
  // Opens the archive of `bytes`, which must outlive the reader. Throws
  // ZipError Archive with the library's text, Limit for more entries than allowed.
  ZipReader(std::string_view bytes, const ZipLimits& limits);
  // Opens the archive file at `path`, read where needed and never whole,
  // after libzip's consistency check of its directory. Throws as above.
  ZipReader(const ZipFile& file, const ZipLimits& limits);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  std::size_t size() const { return entries_; }
  // The entry's name as stored (raw bytes, any folder part kept). Throws ZipError Entry.
  std::string name(std::size_t index) const;
  // The entry's whole content, through the library's decompression and
  // checksum check. Throws ZipError Entry (cannot be opened), Read, or Limit
  // when it or the running total passes its limit.
  std::string read(std::size_t index);

  // What the archive's directory says of an entry. Throws ZipError Entry.
  struct EntryInfo {
    std::uint64_t size = 0;  // uncompressed, as declared
    std::uint64_t comp_size = 0;  // compressed, as declared
    bool encrypted = false;
    bool link = false;    // a symbolic link, by its Unix mode
    bool folder = false;  // a name that ends with "/"
  };
  EntryInfo info(std::size_t index) const;

  // The entry's content handed to `sink` in pieces as it is unpacked, with
  // the checks and limits of `read`; an entry that unpacks to more than its
  // declared size stops with ZipError Read.
  void read_to(std::size_t index, const std::function<void(std::string_view)>& sink);

 private:
  void count_entries();
  struct Archive;
  std::unique_ptr<Archive> archive_;
  std::size_t entries_ = 0;
  std::size_t total_ = 0;
  ZipLimits limits_;
};

}  // namespace tavorin::support
