#pragma once
// The swap of a restore: the checked database and the unpacked folders put in
// place of the live ones by renames, recorded first in a journal beside the
// database so that a restore cut short (a crash, a power cut) is settled at
// the next start before anything opens the database: a restore still
// unpacking is undone, a swap that had begun is completed.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavorin::archive {

// One thing swapped: `staged` becomes `live`, and what was live is kept as
// `old` ("<name>.before-restore"). For the database its "-wal" and "-shm"
// files go with it, so no write-ahead log of the old file meets the new one.
struct SwapItem {
  std::filesystem::path live, staged, old;
  bool database = false;
};

struct RestoreJournal {
  enum class Phase { Staging, Swap };
  Phase phase = Phase::Staging;
  std::vector<SwapItem> items;
};

// "restore-journal.json" in the application-data folder.
std::filesystem::path journal_path(const std::filesystem::path& data_dir);

// Written whole (private file, synced) over any earlier journal. Throws
// std::exception with the system's text.
void write_journal(const std::filesystem::path& data_dir, const RestoreJournal& j);

// Removes what a Staging journal names as staged, then the journal.
void undo_staging(const std::filesystem::path& data_dir, const RestoreJournal& j);

// Completes the swap of a Swap journal, item by item (an item already swapped
// is left as it is), syncs the folders and removes the journal. The pause
// point "archive.restore.mid_swap" lies after the first item. Throws
// std::exception with the system's text; the journal then stays for the next
// start.
void complete_swap(const std::filesystem::path& data_dir, const RestoreJournal& j);

// At start-up, before the database is opened: settles a restore left by the
// journal. Answers what was done ("undone", "completed"), none without a
// journal. A journal that cannot be read is left in place and reported as
// "unreadable".
std::optional<std::string> settle_restore(const std::filesystem::path& data_dir);

}  // namespace tavorin::archive
