#pragma once
// The archive check's memory of the files it found intact, per data folder
// and company, for as long as the program runs. A file keeps its "ok" without being read
// again while its identity on the disk (device, inode, size, modification and
// status-change times to the nanosecond) and the fingerprint its row records
// stay those of the moment it was read: any write to the file moves its
// status-change time, which no program can set back. Only "ok" is kept; a
// missing or corrupted file is looked at again on every check.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::archive {

// A file as a check of the archive sees it: its path and the fingerprint its
// row records.
struct FileToCheck {
  std::string_view path;
  std::optional<std::string_view> sha256;
  std::optional<std::int64_t> size;
};

// One check of a data folder's files. `remembered` false reads every file,
// as an explicit check by the user does; either way the files found "ok"
// are what the next check remembers (bounded by the files this check saw).
// A second check of the same folder and company waits until the first has
// kept its verdicts, and then uses them.
class FileVerdicts {
 public:
  FileVerdicts(const std::string& data_folder, const std::string& company_id, bool remembered);
  ~FileVerdicts();
  FileVerdicts(const FileVerdicts&) = delete;
  FileVerdicts& operator=(const FileVerdicts&) = delete;

  // Hands over `n` files to look at while the caller reads more: by the time
  // finish() returns, `verdicts[i]` is invoicing::check_invoice_file's
  // answer for `files[i]` ("ok", "missing" or "corrupted") when it has a
  // recorded digest and size, else "not_fingerprinted" for a regular file and
  // "missing" for anything else. Both arrays stay where they are until then.
  // Every file costs at least a look at the disk (a stat took 3-4 us on the
  // bench's virtual disk): from the second stretch handed over, a few threads
  // look at the stretches side by side.
  void look(const FileToCheck* files, const char** verdicts, std::size_t n);
  // Waits for every file's verdict, this thread helping; rethrows the first
  // fault a look met.
  void finish();

  // Stores this check's verdicts for the next one.
  void keep();

  // The files whose bytes checks have read since the program started (for
  // the tests).
  static std::uint64_t files_read();
  // The files a stretch should hold: its reader hands them over so.
  static std::size_t stretch();
  // The same for the tests, which check a few files on several threads; 0
  // puts back the program's own.
  static void set_stretch_for_tests(std::size_t files);
  // How many checks looked at their files on more than one thread (for the
  // tests).
  static std::uint64_t checks_side_by_side();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace tavorin::archive
