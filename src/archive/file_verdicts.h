#pragma once
// The archive check's memory of the files it found intact, per data folder
// and company, for as long as the program runs. A file keeps its "ok" without being read
// again while its identity on the disk (device, inode, size, modification and
// status-change times to the nanosecond) and the fingerprint its row records
// stay those of the moment it was read: any write to the file moves its
// status-change time, which no program can set back. Only "ok" is kept; a
// missing or corrupted file is looked at again on every check.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavorin::archive {

// A file as a check of the archive sees it: its path and the fingerprint its
// row records.
struct FileToCheck {
  const std::string* path;
  const std::optional<std::string>* sha256;
  const std::optional<std::int64_t>* size;
};

// One check of a data folder's files. `remembered` false reads every file,
// as an explicit check by the user does; either way the files found "ok"
// are what the next check remembers (bounded by the files this check saw).
class FileVerdicts {
 public:
  FileVerdicts(const std::string& data_folder, const std::string& company_id, bool remembered);
  ~FileVerdicts();
  FileVerdicts(const FileVerdicts&) = delete;
  FileVerdicts& operator=(const FileVerdicts&) = delete;

  // invoicing::check_invoice_file's answer for a file with a recorded
  // digest and size ("ok", "missing" or "corrupted").
  const char* check(const FileToCheck& f);

  // Stores this check's verdicts for the next one.
  void keep();

  // The files whose bytes checks have read since the program started (for
  // the tests).
  static std::uint64_t files_read();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace tavorin::archive
