// Filings recorded before the filed files were kept in the archive name the
// place the file was first written to. One written to the program's
// temporary folder (a browser's download) is lost when the system cleans
// that folder, and no backup holds it: at start-up each such file still
// there moves into the archive. The filing of one already gone stays filed
// and lists its file as missing.
#include "declarations/filed_files.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "archive/archive_root.h"
#include "companies/companies.h"
#include "declarations/filings.h"
#include "declarations/filings_store.h"
#include "platform/known_folders.h"
#include "state/app.h"
#include "state/hooks.h"
#include "support/log.h"
#include "support/private_files.h"

namespace tavorin::decl {

namespace fs = std::filesystem;

void copy_file_into(const fs::path& from, support::PendingFile& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), from.string());
  std::string piece(1 << 20, '\0');
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (const auto n = in.gcount(); n > 0) to.write(std::string_view(piece.data(), static_cast<std::size_t>(n)));
  }
  if (in.bad()) throw std::system_error(EIO, std::generic_category(), from.string());
}

void copy_filed_file(db::Pool& pool, std::string_view filing_id, std::string_view company_id, const fs::path& dest) {
  std::optional<DeclarationFiling> filing;
  {
    auto c = pool.acquire();
    for (auto& f : store::list_filings(*c, company_id))
      if (f.id == filing_id) filing = std::move(f);
  }
  if (!filing) throw AppError::not_found();
  if (!filing->file_path) throw AppError::validation("Pentru această declarație nu s-a păstrat niciun fișier.");
  std::error_code ec;
  if (!fs::is_regular_file(*filing->file_path, ec))
    throw AppError::validation("Fișierul declarației nu mai există: " + *filing->file_path);
  try {
    support::PendingFile out(dest);
    copy_file_into(*filing->file_path, out);
    out.finish();
    out.commit();
  } catch (const std::system_error& e) {
    throw AppError::io(std::string("Fișierul declarației nu a putut fi copiat: ") + e.what());
  }
}

namespace {

constexpr const char* kFiledFilesLog = "tavorin::declarations";

// One filing's file of the temporary folder moved to its place in the
// archive: copied whole, renamed into place under the filing's claim, the
// filing pointed at it, then the temporary file removed.
void move_home(db::Pool& pool, const fs::path& root, const std::string& cui, const DeclarationFiling& f) {
  const fs::path from = *f.file_path;
  const fs::path place = filed_file_place(root, cui, f.period, f.kind, f.id);
  support::make_private_dirs_below(root, place.parent_path());
  support::PendingFile kept(place);
  copy_file_into(from, kept);
  kept.finish();
  kept.commit_reversibly(filing_claim(f.id));
  try {
    db::with_transaction(pool, [&](db::Connection& c) { store::set_filing_file(c, f.id, place.string()); });
  } catch (...) {
    kept.undo();
    throw;
  }
  kept.keep();
  std::error_code ec;
  fs::remove(from, ec);
}

std::int64_t bring_filed_files_home(App& app, db::Pool& pool, const std::string& company_id) {
  const fs::path temp = platform::resolve_known_folders(fs::path(), app.log_dir()).temp;
  if (temp.empty()) return 0;
  std::vector<DeclarationFiling> stray;
  {
    auto c = pool.acquire();
    for (auto& f : store::list_filings(*c, company_id))
      if (f.file_path && archive::path_within(temp, fs::path(*f.file_path)))
        stray.push_back(std::move(f));
  }
  if (stray.empty()) return 0;
  const fs::path root = archive::archive_root(app, pool).lexically_normal();
  const std::string cui = db::load_company(pool, company_id).cui;
  std::int64_t done = 0;
  for (const auto& f : stray) {
    try {
      std::error_code ec;
      if (!fs::is_regular_file(fs::symlink_status(*f.file_path, ec))) continue;
      move_home(pool, root, cui, f);
      ++done;
    } catch (const std::exception& e) {
      log::warn(kFiledFilesLog, "A filed declaration's file could not be moved into the archive",
                {{"filing", f.id}, {"err", e.what()}});
    }
  }
  return done;
}

const hooks::RecoveryRegistrar kFiledFilesHome({.name = "declaration_files",
                                                .order = 0,
                                                .phase = hooks::RecoveryPhase::Blocking,
                                                .run = bring_filed_files_home});

}  // namespace

}  // namespace tavorin::decl
