#include "declarations/export_road.h"

#include "declarations/filed_files.h"

#include <algorithm>
#include <system_error>

#include "archive/archive_root.h"
#include "companies/companies.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/dest_path.h"
#include "support/log.h"
#include "support/pending_file.h"
#include "support/private_files.h"
#include "support/test_hooks.h"

namespace tavorin::decl {

namespace {

// Refusals pass as they are; every other failure of the write says the
// declaration was not kept.
template <class F>
void guard_failures(F&& f) {
  try {
    f();
  } catch (const AppError& e) {
    if (e.kind() == AppError::Kind::Conflict || e.kind() == AppError::Kind::Validation ||
        e.kind() == AppError::Kind::NotFound)
      throw;
    throw AppError::other("Declarația nu a fost salvată: " + e.text());
  } catch (const std::system_error& e) {
    throw AppError::other(std::string("Nu s-a putut scrie fișierul declarației: ") + e.what());
  } catch (const std::exception& e) {
    throw AppError::other(std::string("Declarația nu a fost salvată: ") + e.what());
  }
}

// The filed file as the program keeps it, whatever becomes of the copy the
// user chose a place for (a browser's download lies in the temporary folder):
// written whole beside its place in the archive before the write transaction,
// renamed into place inside it, with the filing. The filing gets its id here,
// since the file is named by it, and names the kept file.
struct KeptCopy {
  std::filesystem::path place;
  std::optional<support::PendingFile> file;
};

void open_kept_copy(db::Pool& pool, const std::filesystem::path& data_dir, FilingRecord& rec, KeptCopy& k) {
  if (rec.id.empty()) rec.id = new_id();
  const std::string cui = db::load_company(pool, rec.company_id).cui;
  const std::filesystem::path root = archive::archive_root(data_dir, pool).lexically_normal();
  k.place = filed_file_place(root, cui, rec.period, rec.kind, rec.id);
  if (!archive::path_within(root, k.place)) throw AppError::validation("Cale de arhivă invalidă");
  support::make_private_dirs_below(root, k.place.parent_path());
  k.file.emplace(k.place);
  rec.file_path = k.place.string();
}

// In one write transaction: the caller's re-check, the filing and its locks,
// and the finished temporary files renamed into place (the user's and the
// archive's).
void commit_with_filing(db::Pool& pool, support::PendingFile& file, support::PendingFile* kept,
                        const FilingRecord* rec, const std::function<void(db::Connection&)>& recheck) {
  auto c = pool.acquire_for_write();
  db::Transaction tx(*c);
  recheck(*c);
  // The rename names the filing, so that a start after a kill before the
  // commit puts the previous file back, and one after it keeps the new one.
  std::string claim;
  if (rec) claim = filing_claim(record_declaration_filing(*c, *rec).id);
  test_hooks::pause_point("declaration.export.after_filing");
  try {
    if (kept) kept->commit_reversibly(claim);
    file.commit_reversibly(claim);
    test_hooks::pause_point("declaration.export.after_rename");
    tx.commit();
  } catch (...) {
    // The filing is gone with the transaction: the files it named go too,
    // and the file it replaced comes back.
    if (!file.undo())
      log::error("tavorin::declarations", "A declaration file stays in place without its filing",
                 {{"path", file.destination().string()}});
    if (kept && !kept->undo())
      log::error("tavorin::declarations", "A declaration file stays in the archive without its filing",
                 {{"path", kept->destination().string()}});
    throw;
  }
  file.keep();
  if (kept) kept->keep();
}

}  // namespace

std::string build_in_read_transaction(db::Pool& pool, const std::function<std::string(db::Connection&)>& build) {
  return db::with_read_transaction(pool, build);
}

// The last day of what the export declares: the one the command names, else
// that of the last month the filing locks.
static std::optional<std::string> declared_last_day(const OfficialExport& ex) {
  if (ex.period_last_day) return ex.period_last_day;
  if (!ex.record_filing || ex.filing.lock_months.empty()) return std::nullopt;
  const std::string last = *std::max_element(ex.filing.lock_months.begin(), ex.filing.lock_months.end());
  const auto month = dates::parse_month(last);
  if (!month) return std::nullopt;
  return dates::to_text(dates::month_bounds(*month).last);
}

std::string open_period_text(std::string_view kind, std::string_view last_day, std::vector<std::string> months) {
  if (months.empty()) months.push_back(std::string(last_day.substr(0, 7)));
  std::sort(months.begin(), months.end());
  months.erase(std::unique(months.begin(), months.end()), months.end());
  const bool one = months.size() == 1;
  std::string locked = one ? "luna " + dates::month_in_words(months.front())
                           : "lunile " + dates::month_in_words(months.front()) + " – " +
                                 dates::month_in_words(months.back());
  const std::string declaration = kind.empty() ? std::string("declarația") : "declarația " + std::string(kind);
  return "Perioada declarată se încheie pe " + dates::iso_to_ro_date(last_day) +
         " și nu s-a încheiat încă. Exportul înregistrează " + declaration + " ca depusă și blochează " + locked + ": niciun document și nicio notă contabilă " + (one ? "a lunii" : "a acestor luni") +
         " (facturi emise și primite, plăți, stocuri, salarii, amortizare, note contabile) nu mai pot fi adăugate, "
         "modificate sau postate până la deblocarea " + (one ? "ei." : "lor.");
}

static std::optional<PreflightIssue> open_period_question(const OfficialExport& ex) {
  if (ex.confirm_open_period) return std::nullopt;
  const auto last_day = declared_last_day(ex);
  if (!last_day) return std::nullopt;
  const std::string today = dates::local_today_text();
  if (*last_day < today) return std::nullopt;
  return PreflightIssue{"warning", kOpenPeriodCode,
                        open_period_text(ex.record_filing ? ex.filing.kind : "", *last_day,
                                         ex.record_filing ? ex.filing.lock_months : std::vector<std::string>{}),
                        "Confirmați dacă doriți să o depuneți acum."};
}

DeclExportResult export_official_declaration(db::Pool& pool, const DukSetup& duk, const OfficialExport& ex) {
  const std::filesystem::path dest = support::validate_dest_path(ex.destination, duk.data_dir);
  const std::string xml = build_in_read_transaction(pool, ex.build);

  DeclExportResult r;
  if (auto ask = open_period_question(ex)) {
    r.issues.push_back(std::move(*ask));
    return r;
  }
  if (ex.form) {
    DukValidation v = run_duk_validation(duk, *ex.form, xml);
    r.duk_available = v.available;
    r.duk_passed = v.passed;
    r.issues = std::move(v.issues);
  }
  r.issues.insert(r.issues.end(), ex.own_issues.begin(), ex.own_issues.end());
  if (r.duk_available && !r.duk_passed && !ex.skip_duk_override) return r;

  FilingRecord rec = ex.filing;
  guard_failures([&] {
    support::PendingFile file(dest);
    file.write(xml);
    file.finish();
    KeptCopy kept;
    if (ex.record_filing) {
      open_kept_copy(pool, duk.data_dir, rec, kept);
      kept.file->write(xml);
      kept.file->finish();
    }
    test_hooks::pause_point("declaration.export.after_temp");
    commit_with_filing(pool, file, kept.file ? &*kept.file : nullptr, ex.record_filing ? &rec : nullptr,
                       [&](db::Connection& c) {
      if (ex.build(c) != xml) throw AppError::conflict(kChangedAfterValidation);
      if (ex.figures) rec.figures = ex.figures(c);
    });
  });
  r.path = dest.string();
  r.written = true;
  return r;
}

DeclExportResult export_streamed_declaration(db::Pool& pool, const DukSetup& duk, const StreamedExport& ex) {
  const std::filesystem::path dest = support::validate_dest_path(ex.destination, duk.data_dir);
  FilingRecord rec = ex.filing;
  DeclExportResult r;
  guard_failures([&] {
    support::PendingFile file(dest);
    std::string written;
    {
      auto c = pool.acquire();
      db::Transaction tx(*c, db::Transaction::Mode::Deferred);
      written = ex.write(*c, file);
      tx.commit();
    }
    file.finish();
    test_hooks::pause_point("declaration.export.after_temp");
    if (ex.form) {
      DukValidation v = run_duk_validation_file(duk, *ex.form, file.temp_path());
      r.duk_available = v.available;
      r.duk_passed = v.passed;
      r.issues = std::move(v.issues);
    }
    if (r.duk_available && !r.duk_passed && !ex.skip_duk_override) return;
    KeptCopy kept;
    open_kept_copy(pool, duk.data_dir, rec, kept);
    copy_file_into(file.temp_path(), *kept.file);
    kept.file->finish();
    commit_with_filing(pool, file, &*kept.file, &rec, [&](db::Connection& c) {
      if (ex.digest && ex.digest(c) != written) throw AppError::conflict(kChangedAfterValidation);
    });
    if (ex.held) ex.held->keep();
    r.path = dest.string();
    r.written = true;
  });
  return r;
}

}  // namespace tavorin::decl
