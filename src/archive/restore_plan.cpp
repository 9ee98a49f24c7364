/*
 * Decides from a ZIP's directory whether a backup may be restored, and lists what to unpack.
 * plan_restore walks the entries once: each name is tested for escaping its folder, for duplicates
 * and for its flags, then against the shapes in program_entry_name, and last come the sizes. A
 * failed test leaves through refuse as an AppError. What depends on the whole archive (the
 * database's presence, a foreign entry, the total size) is judged after the loop.
 */
#include "archive/restore_plan.h"

#include <unordered_set>

#include "anaf/submit.h"
#include "error/app_error.h"

namespace tavorin::archive {

namespace {

[[noreturn]] void refuse(const std::string& text) { throw AppError::other(text); }

}  // namespace

std::string zip_slip_text(const std::string& name) {
  return "Backup invalid: intrarea '" + name + "' iese din directorul destinație (zip-slip).";
}

// Works on the raw name, before any path is built from it. The second-character test catches drive
// forms such as "C:x" as well as "C:/x".
bool unsafe_entry_name(const std::string& name) {
  if (name.empty() || name.front() == '/') return true;
  if (name.find('\\') != std::string::npos) return true;
  if (name.size() >= 2 && name[1] == ':') return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find('/', start);
    // Compares whole components, so "a..b" passes while "a/../b" is caught on the second round,
    // with start 2 and end 4.
    if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

namespace {

// Keeps empty components: "a//b" gives "a", "" and "b". The result has one part more than the name
// has slashes, which the level count in program_entry_name relies on.
std::vector<std::string> split(const std::string& name) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find('/', start);
    out.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// A folder or file-name stem the program makes of an outside text.
bool own_component(const std::string& c) {
  // A component qualifies only if sanitizing leaves it unchanged, which ties the accepted names to
  // the function that makes them.
  return anaf::usable_path_component(c) && anaf::sanitize_path_component(c) == c;
}

bool stem_with(const std::string& file, std::initializer_list<const char*> extensions) {
  for (const char* ext : extensions) {
    const std::string e(ext);
    // The strict size test demands a stem: a file named just ".xml" does not count.
    if (file.size() > e.size() && file.ends_with(e) && own_component(file.substr(0, file.size() - e.size())))
      return true;
  }
  return false;
}

// The divisor is at least 1, so an entry declared as packed into 0 bytes can still be worded. The
// division drops the remainder: 1000 over 3 reads "333:1".
std::string ratio_text(std::uint64_t size, std::uint64_t packed) {
  return std::to_string(size / std::max<std::uint64_t>(packed, 1)) + ":1";
}

}  // namespace

bool program_entry_name(const std::string& name, bool folder) {
  if (!folder) {
    if (name == "data.db" || name == "README.txt") return true;
  } else {
    if (name.empty() || name.back() != '/') return false;
  }
  // A folder's closing slash is cut first, or split would add an empty last part: "archive/sent/"
  // becomes "archive" and "sent".
  auto parts = split(folder ? name.substr(0, name.size() - 1) : name);
  // The levels of folders, then the file's own name, of each shape.
  struct Shape {
    std::vector<std::string> head;  // fixed first folders
    std::size_t folders;            // own-named folders below them
    std::initializer_list<const char*> files;  // exact names, or extensions when `stems`
    bool stems;
  };
  static const Shape shapes[] = {
      {{"archive", "sent"}, 3, {"invoice.xml"}, false},
      {{"archive", "received"}, 3, {"invoice.xml", "original.zip"}, false},
      {{"archive", "declarations"}, 2, {".xml"}, true},
      {{"invoices"}, 1, {".xml", ".pdf"}, true},
      {{"receipts"}, 1, {".pdf"}, true},
  };
  for (const auto& sh : shapes) {
    // For "archive/sent" this is 2 + 3 + 1 = 6 parts. A file must have exactly 6, while a folder
    // may have 1 to 5, since it can end at any level above the file.
    const std::size_t full = sh.head.size() + sh.folders + 1;
    if (folder ? parts.size() > full - 1 : parts.size() != full) continue;
    bool ok = true;
    for (std::size_t i = 0; ok && i < parts.size(); ++i) {
      if (i < sh.head.size())
        ok = parts[i] == sh.head[i];
      else if (i < full - 1)
        ok = own_component(parts[i]);
      else if (sh.stems)
        ok = stem_with(parts[i], sh.files);
      else
        ok = std::find_if(sh.files.begin(), sh.files.end(), [&](const char* f) { return parts[i] == f; }) !=
             sh.files.end();
    }
    // A folder entry may stop inside the fixed head ("archive/").
    if (ok) return true;
  }
  return false;
}

RestorePlan plan_restore(support::ZipReader& zip, std::uint64_t free_bytes, std::uint64_t archive_bytes) {
  RestorePlan plan;
  bool have_db = false;
  std::string foreign;  // the first entry of a shape the program never writes
  std::unordered_set<std::string> names;
  for (std::size_t i = 0; i < zip.size(); ++i) {
    std::string name;
    support::ZipReader::EntryInfo info;
    try {
      name = zip.name(i);
      info = zip.info(i);
    } catch (const support::ZipError& e) {
      refuse(e.what());
    }
    if (unsafe_entry_name(name)) refuse(zip_slip_text(name));
    // The set also guarantees that "data.db" is met at most once, so plan.database is never
    // overwritten.
    if (!names.insert(name).second) refuse("Backup invalid: intrarea '" + name + "' apare de două ori.");
    if (info.link) refuse("Backup invalid: intrarea '" + name + "' este o legătură simbolică.");
    if (info.encrypted) refuse("Backup invalid: intrarea '" + name + "' este criptată.");
    // Told after the database is known to be there: an archive without one
    // is no backup at all, whatever else it holds.
    if (!program_entry_name(name, info.folder)) {
      // The size tests and the total are skipped for such an entry, which changes nothing in the
      // outcome: a name kept here refuses the archive after the loop, if a missing database has
      // not done so already.
      if (foreign.empty()) foreign = name;
      continue;
    }
    // A packed size is what the archive declares; no entry is packed into more
    // than the whole file.
    const std::uint64_t packed = std::min(info.comp_size, archive_bytes);
    // Dividing the size avoids a product that could overflow. An entry of exactly 4 MiB gives
    // 4194304 / 200 = 20971, so 20971 packed bytes pass and 20970 are refused.
    if (info.size >= kRatioFloorEntry && info.size / kMaxEntryRatio > packed)
      refuse("Backup invalid: intrarea '" + name + "' are un raport de compresie de " + ratio_text(info.size, packed) +
             ", nefiresc pentru fișierele programului; arhiva nu a fost restaurată.");
    if (name == "data.db") {
      if (info.size > kMaxDatabaseBytes) refuse("Backup invalid: data.db depășește 16 GiB.");
      plan.database = i;
      have_db = true;
      plan.total_bytes += info.size;
      continue;
    }
    RestoreEntry e{i, RestoreEntry::Kind::Archive, {}, info.folder};
    if (name.rfind("archive/", 0) == 0) {
      e.kind = RestoreEntry::Kind::Archive;
      // 8 is the length of "archive/", and 9 below that of "invoices/" and "receipts/".
      // "archive/sent/A/B/C/invoice.xml" leaves "sent/A/B/C/invoice.xml".
      e.rest = name.substr(8);
    } else if (name.rfind("invoices/", 0) == 0) {
      e.kind = RestoreEntry::Kind::Invoices;
      e.rest = name.substr(9);
    } else if (name.rfind("receipts/", 0) == 0) {
      e.kind = RestoreEntry::Kind::Receipts;
      e.rest = name.substr(9);
    } else {
      continue;  // README.txt and anything else: not restored
    }
    // Tested before the addition, so an entry brings at most 64 MiB to the total and a huge
    // declared size cannot wrap the sum.
    if (info.size > kMaxDocumentBytes) refuse("Backup invalid: intrarea '" + name + "' depășește 64 MiB.");
    plan.total_bytes += info.size;
    // The rest is empty for the root's own folder entry, such as "archive/", which names nothing
    // below the root.
    if (!e.rest.empty()) plan.entries.push_back(std::move(e));
  }
  if (!have_db) refuse("ZIP invalid: lipsește data.db");
  if (!foreign.empty())
    refuse("Backup invalid: intrarea '" + foreign +
           "' nu este un fișier pe care programul îl scrie într-un backup; arhiva nu a fost restaurată.");
  // Catches what the entry test lets through, such as many entries under 4 MiB that each compress
  // heavily. At 256 MiB unpacked the quotient is 5368709, so an archive of 5 MiB is refused and
  // one of 6 MiB passes.
  if (plan.total_bytes >= kRatioFloorArchive && plan.total_bytes / kMaxArchiveRatio > archive_bytes)
    refuse("Backup invalid: arhiva de " + std::to_string(archive_bytes >> 20) + " MiB s-ar dezarhiva la " +
           std::to_string(plan.total_bytes >> 20) +
           " MiB, mult mai mult decât ocupă datele programului; arhiva nu a fost restaurată.");
  // The first test keeps the unsigned subtraction from wrapping to a huge number when less than 1
  // GiB is free. With 3 GiB free, a total of exactly 2 GiB still passes.
  if (free_bytes < kFreeSpaceReserve || plan.total_bytes > free_bytes - kFreeSpaceReserve)
    refuse("Spațiu insuficient pe disc pentru restaurare: backup-ul are nevoie de " +
           std::to_string(plan.total_bytes) + " octeți și trebuie să rămână liber 1 GiB.");
  return plan;
}

}  // namespace tavorin::archive
