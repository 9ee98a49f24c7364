#pragma once
// The SQL of the housekeeping tasks: the move of old audit entries into the
// archive. The recorded paths of the invoices' XML files are the invoices
// store's (invoices/upload_store.h).
#include <cstdint>
#include <string>
#include <vector>

#include "db/pool.h"

namespace tavorin::db {

struct AuditArchiveMove {
  std::int64_t archived = 0;  // rows copied into audit_archive (not those already there)
  std::int64_t purged = 0;    // rows removed from audit_log
};

// Copies every audit_log row created before `cutoff` (Unix seconds) into
// audit_archive, with its company and user, skipping ids already archived,
// and deletes it from audit_log. Oldest first, `batch` rows per transaction:
// each batch's copy and purge commit together, so a copy that fails deletes
// nothing, a purge that fails takes its copy back, and the write lock is
// never held for long enough to keep the user's own writes waiting.
AuditArchiveMove archive_audit_log_before(Pool& pool, std::int64_t cutoff, std::int64_t batch = 50000);
// One batch of it on the caller's transaction: the oldest `batch` rows before
// `cutoff` copied and purged.
AuditArchiveMove archive_audit_log_batch(Connection& c, std::int64_t cutoff, std::int64_t batch);

}  // namespace tavorin::db
