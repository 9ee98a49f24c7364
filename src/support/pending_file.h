#pragma once
// The write of a file the user chose (a declaration, an export): to a private
// temporary file beside it, then renamed over it in one step.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tavorin::support {

// A file written beside its destination and put in place in one step: a
// 0600 file of its own name ("<name>.<random>.part", so two writers of one
// destination never share it), filled by `write` (all at once or in pieces),
// made durable by `finish`, and renamed over the destination by `commit`,
// which replaces the destination whole. Dropped before `commit`, the
// temporary file is removed and the destination is as it was. Throws
// std::system_error with the errno text on failure.
//
// A writer that is killed cannot clean up after itself, so each pending file
// is recorded in the journal folder (set_pending_file_journal) from before its
// temporary file exists until it is settled; settle_pending_files, at the next
// start, removes what a killed writer left and, for a reversible commit whose
// database transaction it can ask about (its claim), keeps the file or puts
// the previous one back.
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
  // a database transaction whose commit may still fail. `claim` is what the
  // owner can ask the database after a crash to tell whether that commit
  // happened (see settle_pending_files); it is recorded before the rename.
  void commit_reversibly(std::string_view claim = {});
  void keep();
  // After commit_reversibly: the previous file back in place (none: the
  // written file removed), as long as the destination is still the file
  // written here. Never throws; answers whether the destination is as before.
  bool undo() noexcept;
  const std::filesystem::path& temp_path() const { return temp_; }
  const std::filesystem::path& destination() const { return dest_; }

 private:
  void record(bool renaming, std::string_view claim);
  void forget() noexcept;
  std::filesystem::path entry_;  // the journal's record; empty: none
  std::filesystem::path dest_;
  std::filesystem::path temp_;
  std::filesystem::path previous_;  // the old content's second name; empty: none
  bool had_previous_ = false;
  unsigned long long written_inode_ = 0;
  int fd_ = -1;
  bool committed_ = false;
};

// The journal folder of the pending files (the program's data folder holds
// it; start-up sets it). A folder that does not exist records nothing.
void set_pending_file_journal(const std::filesystem::path& dir);

// The file written in one step beside `destination` and renamed over it, as
// a PendingFile: for a whole text an export writes to the place the user chose.
void write_file_in_place(const std::filesystem::path& destination, std::string_view bytes);

// What the owner of a claim says of the transaction a rename belongs to.
enum class ClaimState { Committed, NotCommitted, Unknown };

struct SettledPendingFiles {
  int removed = 0;   // temporary files a killed writer left
  int undone = 0;    // renames whose transaction never committed: the previous file back
  int finished = 0;  // renames whose transaction committed: kept, finished when cut short
  int left = 0;      // records whose claim could not be asked about now: kept for the next start
};

// At start-up, before anything writes: settles every record of the journal.
// A file that was still being written goes. A reversible commit goes by its
// claim: committed (or without a claim), the new file stays (renamed into
// place if the kill came before the rename); not committed, the new file goes
// and the previous one comes back. Only files of the program's own naming
// beside the recorded destination, regular and owned by this account, are
// ever removed or renamed.
SettledPendingFiles settle_pending_files(const std::filesystem::path& dir,
                                         const std::function<ClaimState(std::string_view claim)>& claim_state);

}  // namespace tavorin::support
