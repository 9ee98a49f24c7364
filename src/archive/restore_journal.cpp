/*
 * Carries a restore over from staged files to live ones so that an interruption at any step can be
 * picked up later. write_journal records the phase and the items on disk, and settle_restore reads
 * them back and either deletes the staged files or runs the swap again. Both routes remove the
 * journal last, so a run cut short finds it again and repeats. Repeating works because swap_one
 * takes its progress from which paths exist, not from anything stored.
 */
#include "archive/restore_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "support/private_files.h"
#include "support/test_hooks.h"

namespace tavorin::archive {

namespace fs = std::filesystem;

namespace {

// Renames, creations and removals are sure to outlast a power cut only once the folder holding the
// names is synced. A folder that cannot be opened is passed over without an error.
void sync_dir(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Looks at the name itself without following a link, so a dangling link still counts as present. A
// failed look counts as absent.
bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

fs::path with_suffix(const fs::path& p, const char* suffix) { return fs::path(p).concat(suffix); }

void swap_one(const SwapItem& it) {
  if (!present(it.staged)) return;  // swapped before the cut
  if (it.database) {
    support::make_private_dir(it.old.parent_path());
    // These move before the database does. On a repeated run a side file already moved is no
    // longer beside the live name, so the loop skips it and its copy under the old name is not
    // deleted.
    for (const char* sfx : {"-wal", "-shm"}) {
      if (!present(with_suffix(it.live, sfx))) continue;
      fs::remove(with_suffix(it.old, sfx));
      fs::rename(with_suffix(it.live, sfx), with_suffix(it.old, sfx));
    }
  }
  // If an earlier run stopped between the two renames, live is gone and old holds the only copy of
  // the former data. Skipping this block then keeps remove_all away from it.
  if (present(it.live)) {
    fs::remove_all(it.old);
    support::make_private_dir(it.old.parent_path());
    fs::rename(it.live, it.old);
  }
  fs::rename(it.staged, it.live);
}

std::optional<RestoreJournal> read_journal(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, empty or malformed text gives a discarded value, which the next test
  // turns into nullopt.
  const auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("phase") || !j.contains("items") || !j["items"].is_array())
    return std::nullopt;
  RestoreJournal out;
  const auto phase = j["phase"];
  if (phase == "staging") out.phase = RestoreJournal::Phase::Staging;
  else if (phase == "swap") out.phase = RestoreJournal::Phase::Swap;
  else return std::nullopt;
  for (const auto& e : j["items"]) {
    if (!e.is_object() || !e.value("live", nlohmann::json()).is_string() ||
        !e.value("staged", nlohmann::json()).is_string() || !e.value("old", nlohmann::json()).is_string())
      return std::nullopt;
    out.items.push_back({e["live"].get<std::string>(), e["staged"].get<std::string>(), e["old"].get<std::string>(),
                         e.value("database", false)});
  }
  return out;
}

}  // namespace

fs::path journal_path(const fs::path& data_dir) { return data_dir / "restore-journal.json"; }

void write_journal(const fs::path& data_dir, const RestoreJournal& j) {
  nlohmann::json out = nlohmann::json::object();
  out["phase"] = j.phase == RestoreJournal::Phase::Staging ? "staging" : "swap";
  out["items"] = nlohmann::json::array();
  for (const auto& it : j.items)
    out["items"].push_back(
        {{"live", it.live.string()}, {"staged", it.staged.string()}, {"old", it.old.string()}, {"database", it.database}});
  support::write_private_file(journal_path(data_dir), out.dump());
  sync_dir(data_dir);
}

void undo_staging(const fs::path& data_dir, const RestoreJournal& j) {
  for (const auto& it : j.items) {
    std::error_code ec;
    fs::remove_all(it.staged, ec);
    if (it.database) {
      fs::remove(with_suffix(it.staged, "-wal"), ec);
      fs::remove(with_suffix(it.staged, "-shm"), ec);
    }
  }
  std::error_code ec;
  fs::remove(journal_path(data_dir), ec);
  sync_dir(data_dir);
}

void complete_swap(const fs::path& data_dir, const RestoreJournal& j) {
  std::set<fs::path> parents;
  bool first = true;
  for (const auto& it : j.items) {
    swap_one(it);
    parents.insert(it.live.parent_path());
    if (first) test_hooks::pause_point("archive.restore.mid_swap");
    first = false;
  }
  // The renames in the live folders are synced before the journal goes. In the other order a power
  // cut could keep the removal and lose a rename, with nothing left to settle it.
  for (const auto& p : parents) sync_dir(p);
  fs::remove(journal_path(data_dir));
  sync_dir(data_dir);
}

std::optional<std::string> settle_restore(const fs::path& data_dir) {
  const fs::path file = journal_path(data_dir);
  if (!present(file)) return std::nullopt;
  const auto j = read_journal(file);
  if (!j) return "unreadable";
  if (j->phase == RestoreJournal::Phase::Staging) {
    undo_staging(data_dir, *j);
    return "undone";
  }
  complete_swap(data_dir, *j);
  return "completed";
}

}  // namespace tavorin::archive
