#include "archive/restore_plan.h"

#include <unordered_set>

#include "error/app_error.h"

namespace tavorin::archive {

namespace {

[[noreturn]] void refuse(const std::string& text) { throw AppError::other(text); }

}  // namespace

std::string zip_slip_text(const std::string& name) {
  return "Backup invalid: intrarea '" + name + "' iese din directorul destinație (zip-slip).";
}

bool unsafe_entry_name(const std::string& name) {
  if (name.empty() || name.front() == '/') return true;
  if (name.find('\\') != std::string::npos) return true;
  if (name.size() >= 2 && name[1] == ':') return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find('/', start);
    if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

RestorePlan plan_restore(support::ZipReader& zip, std::uint64_t free_bytes) {
  RestorePlan plan;
  bool have_db = false;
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
    if (!names.insert(name).second) refuse("Backup invalid: intrarea '" + name + "' apare de două ori.");
    if (info.link) refuse("Backup invalid: intrarea '" + name + "' este o legătură simbolică.");
    if (info.encrypted) refuse("Backup invalid: intrarea '" + name + "' este criptată.");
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
    if (info.size > kMaxDocumentBytes) refuse("Backup invalid: intrarea '" + name + "' depășește 64 MiB.");
    plan.total_bytes += info.size;
    if (!e.rest.empty()) plan.entries.push_back(std::move(e));
  }
  if (!have_db) refuse("ZIP invalid: lipsește data.db");
  if (free_bytes < kFreeSpaceReserve || plan.total_bytes > free_bytes - kFreeSpaceReserve)
    refuse("Spațiu insuficient pe disc pentru restaurare: backup-ul are nevoie de " +
           std::to_string(plan.total_bytes) + " octeți și trebuie să rămână liber 1 GiB.");
  return plan;
}

}  // namespace tavorin::archive
