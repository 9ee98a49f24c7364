// The archive folder: where it lies, how big it is, whether the files the
// rows name are there and intact, and its move to another folder.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "archive/archive_files.h"
#include "archive/archive_root.h"
#include "archive/archive_store.h"
#include "archive/file_verdicts.h"
#include "commands/families.h"
#include "db/machine_settings.h"
#include "db/settings.h"
#include "state/app.h"
#include "support/dates.h"
#include "support/fiscal_constants.h"
#include "support/log.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "rovendra_desktop_lib::commands::archive";

// A path the import of another program recorded ("import:<key>") names no
// file: there is nothing to look for, open or pack.
bool names_no_file(std::string_view path) { return path.rfind("import:", 0) == 0; }

Json get_archive_size(Ctx& cx, AppState& state) {
  return archive::total_size(archive::archive_files(cx.app, *state.pool));
}

// Whether a document dated `date` must still be kept today: one answer per
// year, worked out once for the thousands of files of the same year.
class Retention {
 public:
  explicit Retention(std::string today) : today_(std::move(today)) {}
  bool under(std::string_view date) {
    int year = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      if (i >= date.size() || date[i] < '0' || date[i] > '9') return fiscal::under_document_retention(date, today_);
      year = year * 10 + (date[i] - '0');
    }
    auto& known = years_[year];
    if (known == 0) known = fiscal::under_document_retention(date, today_) ? 1 : 2;
    return known == 1;
  }

 private:
  std::string today_;
  std::array<std::int8_t, 10000> years_{};
};

// Every file the company's rows name, looked for and its fingerprint checked.
// With a paths limit the answer names at most that many missing and that many
// corrupted files, each list's whole count beside it: a screen that shows a
// few names and the counts is not sent the path of every file of ten years
// of books when the archive folder is gone. A file found intact by an
// earlier check and not changed since on the disk (nor its row's
// fingerprint) keeps its verdict without being read again, unless the
// check is `full`, as the user's own asking is. Files are named in the rows'
// order: issued invoices before received ones, each table by rowid, a row's
// XML before its PDF.
Json verify_archive_integrity(Ctx& cx, AppState& state, std::string company_id, std::optional<std::int64_t> paths_limit,
                              std::optional<bool> full) {
  if (company_id.empty()) throw AppError::validation("Selectați o companie activă.");
  const std::size_t shown = paths_limit ? static_cast<std::size_t>(std::max<std::int64_t>(0, *paths_limit)) : SIZE_MAX;
  using File = archive::DocumentFiles::File;
  // A stretch as read, its files that name one, and their verdicts. Each
  // stays where it is while the check runs (the files are looked at while
  // the next stretch is read), so it is declared before the check.
  struct Stretch {
    archive::DocumentFiles docs;
    std::vector<const File*> files;
    std::vector<archive::FileToCheck> to_check;
    std::vector<const char*> verdicts;
  };
  std::deque<Stretch> stretches;
  archive::FileVerdicts verdicts(cx.app.app_data_dir().string(), company_id, !full.value_or(false));
  archive::read_company_documents(*state.pool, company_id, archive::FileVerdicts::stretch(),
                                  [&](archive::DocumentFiles&& docs) {
                                    Stretch& s = stretches.emplace_back();
                                    s.docs = std::move(docs);
                                    for (const auto& f : s.docs.files) {
                                      const std::string_view path = s.docs.path(f);
                                      if (names_no_file(path)) continue;
                                      s.files.push_back(&f);
                                      s.to_check.push_back({path, s.docs.sha256(f), s.docs.size(f)});
                                    }
                                    s.verdicts.resize(s.to_check.size());
                                    verdicts.look(s.to_check.data(), s.verdicts.data(), s.to_check.size());
                                  });
  verdicts.finish();
  verdicts.keep();

  Retention retention(dates::local_today_text());
  std::int64_t checked = 0, under_retention = 0, not_fingerprinted = 0;
  // A file with its stretch, which holds its texts.
  using Named = std::pair<const Stretch*, const File*>;
  std::vector<Named> missing_files, corrupted_files;
  for (const Stretch& s : stretches) {
    checked += static_cast<std::int64_t>(s.files.size());
    for (std::size_t i = 0; i < s.files.size(); ++i) {
      const std::string_view st = s.verdicts[i];
      if (st == "not_fingerprinted") {
        ++not_fingerprinted;
      } else if (st == "missing") {
        missing_files.emplace_back(&s, s.files[i]);
        if (retention.under(s.docs.issue_date(*s.files[i]))) ++under_retention;
      } else if (st == "corrupted") {
        corrupted_files.emplace_back(&s, s.files[i]);
      }
    }
  }
  // The first `shown` of each list in the rows' order.
  auto first_names = [&](std::vector<Named>& files) {
    const std::size_t n = std::min(shown, files.size());
    std::partial_sort(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(n), files.end(),
                      [](const Named& a, const Named& b) { return archive::DocumentFiles::before(*a.second, *b.second); });
    Json names = Json::array();
    for (std::size_t i = 0; i < n; ++i) names.push_back(std::string(files[i].first->docs.path(*files[i].second)));
    return names;
  };
  const auto missing_count = static_cast<std::int64_t>(missing_files.size());
  const auto corrupted_count = static_cast<std::int64_t>(corrupted_files.size());
  Json out = Json::object();
  out["checked"] = checked;
  const bool ok = missing_count == 0 && corrupted_count == 0;
  out["missing"] = first_names(missing_files);
  out["ok"] = ok;
  out["missingUnderRetention"] = under_retention;
  out["corrupted"] = first_names(corrupted_files);
  out["notFingerprinted"] = not_fingerprinted;
  if (paths_limit) {
    out["missingCount"] = missing_count;
    out["corruptedCount"] = corrupted_count;
  }
  return out;
}

// The checks of a folder the user chose for the archive, in their order.
void validate_new_location(const std::string& text) {
  const fs::path p(text);
  if (!p.is_absolute()) throw AppError::validation("Calea trebuie să fie absolută.");
  if (text.rfind("\\\\", 0) == 0 || text.rfind("//", 0) == 0)
    throw AppError::validation("Locațiile de rețea (UNC/SMB) nu sunt permise.");
  for (const auto& part : p)
    if (part == "..") throw AppError::validation("Calea nu poate conține componente '..'.");
  const fs::path trimmed = p.has_filename() ? p : p.parent_path();
  if (trimmed == trimmed.root_path() || !trimmed.has_parent_path())
    throw AppError::validation("Cale invalidă.");
  std::error_code ec;
  if (!fs::is_directory(trimmed.parent_path(), ec)) throw AppError::validation("Calea părinte nu există.");
}

// The text a stored path is compared with: the folder as the rows write it,
// with slashes.
std::string root_text(const fs::path& p) {
  std::string s = p.lexically_normal().generic_string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

Json change_archive_location(Ctx& cx, AppState& state, std::string new_path) {
  validate_new_location(new_path);
  fs::path target = fs::path(new_path).lexically_normal();
  if (!target.has_filename()) target = target.parent_path();

  const auto sources = archive::archive_folders(cx.app, *state.pool);
  // The copy would walk into its own output, and the old folder could not be
  // told from the new one.
  std::error_code ec;
  const fs::path real_target = fs::weakly_canonical(target, ec);
  for (const auto& src : sources) {
    const fs::path real_src = fs::weakly_canonical(src, ec);
    if (archive::path_within(src, target) || (!ec && archive::path_within(real_src, real_target)))
      throw AppError::validation("Noua locație nu poate fi în interiorul arhivei curente.");
  }

  try {
    fs::create_directories(target);
    // Stored as its canonical path, the only form the archive folder's
    // resolution takes from the settings.
    target = fs::canonical(target);
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
  // Every folder that holds archive files is copied, and each copy is read
  // back before anything points at it: a failed copy leaves the archive
  // where it was.
  try {
    archive::copy_files_verified(archive::union_of_folders(sources), target);
  } catch (const std::exception& e) {
    throw AppError::other(std::string("Copiere arhivă eșuată: ") + e.what());
  }
  // The setting (this machine's, in its settings file) and every path move
  // together, or not at all: the file is written last inside the
  // transaction, and put back should the commit still fail.
  const std::string stored = target.string();
  {
    const auto before = db::read_setting(*state.pool, "archive_path_override");
    auto c = state.pool->acquire_for_write();
    db::Transaction tx(*c);
    for (const auto& src : sources) archive::repoint_paths_under(*c, root_text(src), root_text(target));
    db::put_setting(*state.pool, "archive_path_override", stored);
    try {
      tx.commit();
    } catch (...) {
      try {
        if (auto m = state.pool->folder_settings()) m->write("archive_path_override", before);
      } catch (...) {
      }
      throw;
    }
  }
  log::info(kTarget, "change_archive_location: xml_path/pdf_path rewritten to new archive root");
  return nullptr;
}

}  // namespace

static void register_archive_commands(CommandTable& t) {
  t.add("get_archive_size", Mode::Async, get_archive_size, {"state"});
  t.add("verify_archive_integrity", Mode::Async, verify_archive_integrity, {"state", "companyId", "pathsLimit", "full"});
  t.add("change_archive_location", Mode::Async, change_archive_location, {"state", "newPath"});
}

const FamilyRegistrar kFamily("archive", register_archive_commands);

}  // namespace tavorin::cmd
