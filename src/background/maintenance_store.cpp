#include "background/maintenance_store.h"

#include "support/test_hooks.h"

namespace tavorin::db {

AuditArchiveMove archive_audit_log_before(Pool& pool, std::int64_t cutoff) {
  auto c = pool.acquire();
  Transaction tx(*c);
  AuditArchiveMove out;
  out.archived = c->prepare(
                      "INSERT OR IGNORE INTO audit_archive (id, action, entity_type, entity_id, metadata, created_at, "
                      "company_id, user_id, user_label) "
                      "SELECT id, action, entity_type, entity_id, metadata, created_at, company_id, user_id, user_label "
                      "FROM audit_log WHERE created_at < ?1")
                     .bind(1, cutoff)
                     .run();
  // Crash tests stop here: the rows are copied and still in the live log.
  test_hooks::pause_point("audit.cleanup.after_copy");
  out.purged = c->prepare("DELETE FROM audit_log WHERE created_at < ?1").bind(1, cutoff).run();
  tx.commit();
  return out;
}

std::vector<std::string> recorded_invoice_xml_paths(Pool& pool) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT xml_path FROM invoices WHERE xml_path IS NOT NULL");
  std::vector<std::string> out;
  while (st.step())
    if (st.column_type(0) == SQLITE_TEXT) out.push_back(st.get_text(0));
  return out;
}

}  // namespace tavorin::db
