/*
 * Moves old audit entries into the archive table in oldest-first batches, each copied and then
 * deleted in one transaction, until a batch comes up short.
 */
#include "background/maintenance_store.h"

namespace tavorin::db {

AuditArchiveMove archive_audit_log_batch(Connection& c, std::int64_t cutoff, std::int64_t batch) {
  require_transaction(c, "archive_audit_log_batch");
  // The oldest `batch` rows; the same set for the copy and the purge, as both
  // run in one transaction.
  const std::string oldest =
      "rowid IN (SELECT rowid FROM audit_log WHERE created_at < ?1 ORDER BY created_at, rowid LIMIT ?2)";
  AuditArchiveMove out;
  // The copy must run before the delete, as both read their rows from audit_log. A row that
  // conflicts with one already archived is skipped, so archived can be lower than purged.
  out.archived = c.prepare(
                      "INSERT OR IGNORE INTO audit_archive (id, action, entity_type, entity_id, metadata, "
                      "created_at, company_id, user_id, user_label) "
                      "SELECT id, action, entity_type, entity_id, metadata, created_at, company_id, user_id, "
                      "user_label FROM audit_log WHERE " + oldest)
                     .bind(1, cutoff)
                     .bind(2, batch)
                     .run();
  out.purged = c.prepare("DELETE FROM audit_log WHERE " + oldest).bind(1, cutoff).bind(2, batch).run();
  return out;
}

AuditArchiveMove archive_audit_log_before(Pool& pool, std::int64_t cutoff, std::int64_t batch) {
  auto c = pool.acquire();
  AuditArchiveMove out;
  for (;;) {
    const AuditArchiveMove moved =
        with_transaction(*c, [&](Connection& conn) { return archive_audit_log_batch(conn, cutoff, batch); });
    out.archived += moved.archived;
    out.purged += moved.purged;
    // Tests purged, since skipped copies can lower archived in a full batch. With 120000 old rows
    // the default batch purges 50000, 50000, then 20000 and stops.
    if (moved.purged < batch) break;
  }
  return out;
}

}  // namespace tavorin::db
