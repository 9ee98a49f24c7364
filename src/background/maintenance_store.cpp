#include "background/maintenance_store.h"


namespace tavorin::db {

AuditArchiveMove archive_audit_log_before(Pool& pool, std::int64_t cutoff, std::int64_t batch) {
  auto c = pool.acquire();
  AuditArchiveMove out;
  // The oldest `batch` rows; the same set for the copy and the purge, as both
  // run in one transaction.
  const std::string oldest =
      "rowid IN (SELECT rowid FROM audit_log WHERE created_at < ?1 ORDER BY created_at, rowid LIMIT ?2)";
  for (;;) {
    Transaction tx(*c);
    const int copied = c->prepare(
                            "INSERT OR IGNORE INTO audit_archive (id, action, entity_type, entity_id, metadata, "
                            "created_at, company_id, user_id, user_label) "
                            "SELECT id, action, entity_type, entity_id, metadata, created_at, company_id, user_id, "
                            "user_label FROM audit_log WHERE " + oldest)
                           .bind(1, cutoff)
                           .bind(2, batch)
                           .run();
    const int purged = c->prepare("DELETE FROM audit_log WHERE " + oldest).bind(1, cutoff).bind(2, batch).run();
    tx.commit();
    out.archived += copied;
    out.purged += purged;
    if (purged < batch) break;
  }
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
