#pragma once
// The write of a file the user chose (a declaration, an export): to a private
// temporary file beside it, then renamed over it in one step.
#include <filesystem>
#include <string_view>

namespace tavorin::support {

// A file written beside its destination and put in place in one step: a
// 0600 file of its own name ("<name>.<random>.part", so two writers of one
// destination never share it), filled by `write` (all at once or in pieces),
// made durable by `finish`, and renamed over the destination by `commit`,
// which replaces the destination whole. Dropped before `commit`, the
// temporary file is removed and the destination is as it was. Throws
// std::system_error with the errno text on failure.
class PendingFile {
 public:
  explicit PendingFile(const std::filesystem::path& destination);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  void write(std::string_view bytes);
  void finish();  // fsync and close; before `commit`
  void commit();  // rename over the destination
  // The same, keeping the destination's previous content under a second name
  // until `keep` drops it or `undo` puts it back: for a rename that belongs to
  // a database transaction whose commit may still fail.
  void commit_reversibly();
  void keep();
  // After commit_reversibly: the previous file back in place (none: the
  // written file removed), as long as the destination is still the file
  // written here. Never throws; answers whether the destination is as before.
  bool undo() noexcept;
  const std::filesystem::path& temp_path() const { return temp_; }
  const std::filesystem::path& destination() const { return dest_; }

 private:
  std::filesystem::path dest_;
  std::filesystem::path temp_;
  std::filesystem::path previous_;  // the old content's second name; empty: none
  bool had_previous_ = false;
  unsigned long long written_inode_ = 0;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace tavorin::support
