#include "declarations/export_road.h"

#include <system_error>

#include "support/dest_path.h"
#include "support/log.h"
#include "support/pending_file.h"
#include "support/test_hooks.h"

namespace tavorin::decl {

std::string build_in_read_transaction(db::Pool& pool, const std::function<std::string(db::Connection&)>& build) {
  auto c = pool.acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  std::string xml = build(*c);
  tx.commit();
  return xml;
}

DeclExportResult export_official_declaration(db::Pool& pool, const DukSetup& duk, const OfficialExport& ex) {
  const std::filesystem::path dest = support::validate_dest_path(ex.destination, duk.data_dir);
  const std::string xml = build_in_read_transaction(pool, ex.build);

  DeclExportResult r;
  if (ex.form) {
    DukValidation v = run_duk_validation(duk, *ex.form, xml);
    r.duk_available = v.available;
    r.duk_passed = v.passed;
    r.issues = std::move(v.issues);
  }
  r.issues.insert(r.issues.end(), ex.own_issues.begin(), ex.own_issues.end());
  if (r.duk_available && !r.duk_passed && !ex.skip_duk_override) return r;

  try {
    support::PendingFile file(dest);
    file.write(xml);
    file.finish();
    test_hooks::pause_point("declaration.export.after_temp");
    FilingRecord rec = ex.filing;
    rec.file_path = dest.string();
    auto c = pool.acquire();
    db::Transaction tx(*c);
    if (ex.build(*c) != xml) throw AppError::conflict(kChangedAfterValidation);
    if (ex.record_filing) record_declaration_filing(*c, rec);
    test_hooks::pause_point("declaration.export.after_filing");
    try {
      file.commit_reversibly();
      test_hooks::pause_point("declaration.export.after_rename");
      tx.commit();
    } catch (...) {
      // The filing is gone with the transaction: the file it named goes too,
      // and the file it replaced comes back.
      if (!file.undo())
        log::error("tavorin::declarations", "A declaration file stays in place without its filing",
                   {{"path", dest.string()}});
      throw;
    }
    file.keep();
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
  r.path = dest.string();
  r.written = true;
  return r;
}

}  // namespace tavorin::decl
