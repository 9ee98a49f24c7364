// What the user takes out of the program and what they erase: the company's
// invoice files as a ZIP, the personal-data export, the wipe, and the
// diagnostic report for support.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>

#include "anaf/tokens.h"
#include "archive/archive_root.h"
#include "archive/archive_store.h"
#include "archive/backup.h"
#include "commands/families.h"
#include "integrations/smartbill.h"
#include "platform/credentials.h"
#include "state/app.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/dest_path.h"
#include "support/fiscal_constants.h"
#include "support/log.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "rovendra_desktop_lib::commands::archive";

// A path that begins with "import:" stands for no file on disk, so the export neither packs it nor
// lists it as missing. With position 0, rfind tests only the start of the string.
bool names_no_file(const std::string& path) { return path.rfind("import:", 0) == 0; }

bool readable_file(const std::string& path) {
  std::error_code ec;
  // The type is tested first because opening a directory for reading can succeed on Linux. Opening
  // the stream then shows that this process may read the file.
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

// The number as a file name: ASCII letters, digits, "-", "_" and "." kept,
// every other byte "_".
std::string cleaned_number(const std::string& number) {
  std::string out;
  // Unsigned because isalnum is undefined for negative values. A character outside ASCII gives one
  // "_" for each of its UTF-8 bytes: in "FĂ 1" the letter Ă has two and the space one, so the
  // result is "F___1".
  for (unsigned char ch : number)
    out += (std::isalnum(ch) && ch < 0x80) || ch == '-' || ch == '_' || ch == '.' ? static_cast<char>(ch) : '_';
  return out;
}

// "A_1.xml", then "A_1_2.xml", "A_1_3.xml" for the next ones of that name.
std::string unique_name(std::unordered_set<std::string>& used, const std::string& stem, const std::string& ext) {
  std::string name = stem + ext;
  // The insert is both the test and the reservation, so the name returned is already taken for
  // later calls. Different numbers can clean to one stem: "A/1" and "A 1" both give "A_1", and the
  // second XML becomes "A_1_2.xml".
  for (int n = 2; !used.insert(name).second; ++n) name = stem + "_" + std::to_string(n) + ext;
  return name;
}

// Packs the XML and PDF recorded for each invoice of the company into a new ZIP in the data folder
// and answers its path. A file that cannot be read does not stop the export: its invoice number
// and path go into a text inside the ZIP.
Json export_invoices_zip(Ctx& cx, AppState& state, std::string company_id) {
  if (company_id.empty()) throw AppError::validation("Selectați o companie activă.");
  const auto invoices = archive::list_company_invoice_files(*state.pool, company_id);
  std::vector<archive::ArchiveFile> files;
  std::unordered_set<std::string> used;
  std::string missing;
  for (const auto& inv : invoices) {
    const std::string stem = cleaned_number(inv.full_number);
    for (const auto& [path, ext] : {std::pair{inv.xml_path, ".xml"}, std::pair{inv.pdf_path, ".pdf"}}) {
      // With no path recorded there was no file to expect, so this is not counted as missing.
      if (!path || path->empty() || names_no_file(*path)) continue;
      if (!readable_file(*path)) {
        missing += inv.full_number + ": " + *path + "\r\n";
        continue;
      }
      files.push_back({unique_name(used, stem, ext), *path});
    }
  }
  std::vector<std::pair<std::string, std::string>> texts;
  // The list is added only when it has something to say, and takes its name from the same set as
  // the invoice files so that two entries cannot collide.
  if (!missing.empty()) texts.emplace_back(unique_name(used, "fisiere_lipsa", ".txt"), missing);
  const std::int64_t now = now_unix();
  const fs::path dest = cx.app.app_data_dir() / ("export_" + archive::utc_stamp(now) + ".zip");
  archive::write_zip_file(dest, cx.app.app_data_dir(), files, texts, now);
  return dest.string();
}

Json export_all_my_data(Ctx& cx, AppState& state, std::string dest_path) {
  const fs::path data_dir = cx.app.app_data_dir();
  const fs::path dest = support::validate_dest_path(dest_path, data_dir);
  const std::int64_t now = now_unix();
  // The ZIP takes the database from this snapshot's path, not from the live file, so the object
  // stays in scope until write_zip_file is done.
  const archive::Snapshot snapshot(*state.pool, data_dir, archive::utc_stamp(now));
  std::vector<archive::ArchiveFile> files{{"data.db", snapshot.path()}};
  for (auto& d : archive::backup_document_entries(archive::archive_files(cx.app, *state.pool), data_dir))
    files.push_back(std::move(d));
  archive::write_zip_file(dest, data_dir, files, {{"README.txt", archive::personal_data_readme(now)}}, now);
  std::error_code ec;
  const auto bytes = fs::file_size(dest, ec);
  log::info(kTarget, "GDPR export completed", {{"path", dest_path}, {"bytes", std::to_string(bytes)}});
  Json out = Json::object();
  out["path"] = dest_path;
  out["bytes"] = static_cast<std::uint64_t>(ec ? 0 : bytes);
  return out;
}

// The first day whose documents are still kept today: 1 January of the
// oldest financial year under retention.
std::string first_kept_day() {
  const std::string today = dates::local_today_text();
  // The search starts twenty years back and moves forward. With today in 2025 it begins at 2005,
  // and if 2020 is the first year under retention the answer is "2020-01-01". The text of today
  // must begin with a four-digit year.
  int year = std::stoi(today.substr(0, 4)) - 20;
  while (!fiscal::under_document_retention(std::to_string(year), today)) ++year;
  return std::to_string(year) + "-01-01";
}

// For leftovers that must not stop the wipe: a failure is logged and the caller goes on. A path
// that does not exist is no error to remove_all.
void remove_quietly(const fs::path& p, const char* what) {
  std::error_code ec;
  fs::remove_all(p, ec);
  if (ec) log::warn(kTarget, std::string("GDPR wipe: could not delete ") + what, {{"path", p.string()}, {"error", ec.message()}});
}

// Everything inside `dir` goes; the folder stays. Links are removed, never followed.
void clear_dir_contents(const fs::path& dir) {
  std::error_code ec;
  // symlink_status looks at the entry itself, so a `dir` that is a link to a folder is left as it
  // is, and so is one that does not exist.
  if (!fs::is_directory(fs::symlink_status(dir, ec))) return;
  for (const auto& e : fs::directory_iterator(dir)) {
    // The first entry that cannot be deleted ends the work with an exception; those before it are
    // already gone.
    fs::remove_all(e.path(), ec);
    if (ec)
      throw AppError(AppError::Kind::Archive, "Eroare ștergere " +
                                                  std::string(e.is_directory() ? "director " : "fișier ") +
                                                  e.path().string() + ": " + ec.message());
  }
}

// What the program leaves beside the database: its copies and the leftovers
// of backups, exports and restores.
bool leftover_name(const std::string& n) {
  auto starts = [&](const char* p) { return n.rfind(p, 0) == 0; };
  // The length is tested first, because compare throws when its start lies beyond the end of the
  // string, as it would for a name shorter than the suffix.
  auto ends = [&](const char* s) { return n.size() >= std::strlen(s) && n.compare(n.size() - std::strlen(s), std::string::npos, s) == 0; };
  // The dot after "data.db" matters: "data.db.old" is a leftover, while "data.db" and
  // "data.db-wal" do not match.
  return (starts("data.db.") && n.size() >= 8) || starts("data_restore_check") || starts("rovendra_snapshot_") ||
         starts("rovendra_backup_") || (starts("export_") && ends(".zip")) || ends(".part") ||
         n.find(".restore-staging") != std::string::npos || archive::is_safety_copy_name(n, true);
}

// The order of the steps is the rule to keep: retained documents are counted and backed up first,
// then the folders and company ids are read while the database still holds them, then tables,
// credentials and files go. Nothing is rolled back, so an exception after the tables are emptied
// leaves the later steps undone.
Json wipe_all_data(Ctx& cx, AppState& state, std::optional<bool> acknowledge, std::optional<std::string> backup_path) {
  const bool acknowledged = acknowledge.value_or(false);
  const fs::path data_dir = cx.app.app_data_dir();
  std::int64_t retained = 0;
  {
    auto c = state.pool->acquire();
    retained = archive::count_retained_documents(*c, first_kept_day());
  }
  // Without retained documents neither the acknowledgement nor a backup is asked for, and a backup
  // path given anyway is not used.
  if (retained > 0) {
    if (!acknowledged)
      throw AppError::validation(std::to_string(retained) +
                                 " documente contabile au sub 5 ani — termenul legal de păstrare (L82/1991). "
                                 "Confirmați ștergerea și alegeți unde se salvează backup-ul lor: se scrie și se "
                                 "verifică înainte de ștergere.");
    if (!backup_path || backup_path->empty())
      throw AppError::validation(
          "Documentele aflate sub termenul legal de păstrare de 5 ani se salvează într-un backup înainte de ștergere: "
          "alegeți unde se salvează.");
    // Written and read back before anything is erased.
    const fs::path dest = support::validate_dest_path(*backup_path, data_dir);
    archive::write_backup(cx.app, state, dest, now_unix());
    archive::check_zip_reads_back(dest);
  }

  // Before the settings go: the folders the archive lies in.
  const fs::path own_archive = archive::default_archive_dir(cx.app);
  const auto folders = archive::archive_folders(cx.app, *state.pool);

  std::vector<std::string> companies;
  std::vector<std::string> tables;
  {
    auto c = state.pool->acquire();
    try {
      // Read before empty_every_table clears the rows they come from; the ids name the credentials
      // deleted below.
      companies = archive::list_company_ids(*c);
    } catch (const db::Error&) {
    }
    try {
      tables = archive::empty_every_table(*c);
    } catch (const db::Error& e) {
      throw AppError::database(e.what());
    }
  }
  log::info(kTarget, "GDPR wipe: all app tables cleared", {{"tables", std::to_string(tables.size())}});
  // The tokens of every company; the OAuth client secret is the
  // installation's and stays.
  for (const auto& id : companies) {
    anaf::delete_token_bundle(id);
    // Caught for each company separately, so one credential that cannot be removed does not keep
    // the next from being tried.
    try {
      platform::credential_store()->remove(integrations::kSmartbillService, id);
    } catch (...) {
    }
  }
  log::info(kTarget, "GDPR wipe: keychain tokens deleted for all companies", {{"count", std::to_string(companies.size())}});

  // Of a folder the user chose only what the program wrote there goes; the
  // program's own folders are emptied.
  for (const auto& folder : folders) {
    // Normalised first, so that "/a/./b" and "/a/b" count as one folder. The comparison is of text
    // alone: a link that leads to the program's own folder is treated as a chosen one.
    if (folder.lexically_normal() == own_archive.lexically_normal()) {
      clear_dir_contents(folder);
    } else {
      for (const char* sub : {"sent", "received", "declarations"}) {
        std::error_code ec;
        // A subfolder that is not there is no error. A real failure ends the command, unlike the
        // receipts and leftovers further down, which are only logged.
        fs::remove_all(folder / sub, ec);
        if (ec) throw AppError(AppError::Kind::Archive, "Eroare ștergere director " + (folder / sub).string() + ": " + ec.message());
      }
      // And what a restore kept there of the folders it replaced.
      try {
        archive::remove_safety_copies(folder, false);
      } catch (const fs::filesystem_error& e) {
        throw AppError(AppError::Kind::Archive, "Eroare ștergere director " + e.path1().string() + ": " + e.code().message());
      }
    }
  }
  log::info(kTarget, "GDPR wipe: archive directory cleared");
  for (const char* sub : {"receipts", "invoices"}) {
    try {
      clear_dir_contents(data_dir / sub);
    } catch (const AppError& e) {
      log::warn(kTarget, "GDPR wipe: receipts clear partially failed (best-effort)", {{"error", e.text()}});
    }
  }
  std::error_code ec;
  // A data folder that cannot be opened gives an empty range here, not an exception.
  for (const auto& e : fs::directory_iterator(data_dir, ec)) {
    const std::string n = e.path().filename().string();
    // The live database is excluded by its path, whatever leftover_name answers for its name: the
    // pool goes on using that file.
    if (e.path() == cx.app.db_file() || !leftover_name(n)) continue;
    remove_quietly(e.path(), "leftover file");
  }

  {
    auto c = state.pool->acquire();
    try {
      // Deleted rows can stay in the free pages of an SQLite file until it is rebuilt, so emptying
      // the tables is not the last step for the database.
      archive::compact_database(*c);
    } catch (const db::Error& e) {
      throw AppError::database(e.what());
    }
  }
  // The log names the companies and partners it worked on.
  {
    const fs::path logfile = cx.app.log_dir() / "rovendra.log";
    if (fs::exists(logfile, ec)) {
      // Opening with trunc empties the log and leaves the file in place; it is deleted only when
      // it cannot be opened for writing.
      std::ofstream out(logfile, std::ios::binary | std::ios::trunc);
      if (!out) remove_quietly(logfile, "log file");
    }
  }
  // Nobody stays signed in to books that are gone.
  state.session->end();
  return nullptr;
}

// ---- diagnostic ---------------------------------------------------------------

constexpr std::size_t kLogTailBytes = 64 * 1024;
constexpr std::size_t kLogTailLines = 50;

// Settled when the program is built, not when it runs: a 32-bit x86 build says "x86" on a 64-bit
// machine too.
const char* build_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#else
  return "unknown";
#endif
}

// The last lines of the log, read from its last 64 KiB only (a line cut by
// that start is left out); none when the file cannot be read or is not UTF-8.
std::vector<std::string> log_tail(const fs::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  // The stream was opened at its end, so tellg gave the size. A log of 100,000 bytes is read from
  // 100,000 - 65,536 = 34,464; one of 64 KiB or less from 0.
  const std::streamoff start = size > static_cast<std::streamoff>(kLogTailBytes) ? size - kLogTailBytes : 0;
  in.seekg(start);
  std::string text(static_cast<std::size_t>(size - start), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return {};
  // The start can fall inside a line or even inside a UTF-8 character, whose remaining bytes would
  // make the check below reject the whole tail. Cutting through the first newline removes both;
  // without a newline nothing is left.
  if (start > 0) {
    const auto nl = text.find('\n');
    text = nl == std::string::npos ? std::string() : text.substr(nl + 1);
  }
  if (!text::valid_utf8(text)) return {};
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // A final newline does not add an empty line: "a\n" gives just "a", and "a\r\nb" gives "a" and
  // "b".
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (nl != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  // 64 KiB can hold far more than fifty lines; the oldest are dropped from the front.
  if (lines.size() > kLogTailLines) lines.erase(lines.begin(), lines.end() - kLogTailLines);
  return lines;
}

Json gather_diagnostic(Ctx& cx) {
  Json out = Json::object();
  out["appVersion"] = App::kVersion;
  out["os"] = "linux";
  out["arch"] = build_arch();
  std::vector<std::string> tail;
  // The log is optional in the report: if reading it throws, logTail is an empty array and the
  // other fields are still answered.
  try {
    tail = log_tail(cx.app.log_dir() / "rovendra.log");
  } catch (...) {
  }
  out["logTail"] = tail;
  return out;
}

}  // namespace

static void register_data_commands(CommandTable& t) {
  // The names follow the handler's parameters after `cx`, in the same order, so a parameter added
  // or moved there needs the same change here.
  t.add("export_invoices_zip", Mode::Async, export_invoices_zip, {"state", "companyId"});
  t.add("export_all_my_data", Mode::Async, export_all_my_data, {"state", "destPath"});
  t.add("wipe_all_data", Mode::Async, wipe_all_data, {"state", "acknowledgeRetention", "retentionBackupPath"});
  t.add("gather_diagnostic", Mode::Async, gather_diagnostic);
}

// A const at namespace scope is local to its source file, so a kFamily in another one is a
// separate object. Its constructor takes the function that adds these commands to the table.
const FamilyRegistrar kFamily("archive_data", register_data_commands);

}  // namespace tavorin::cmd
