-- Audit entries older than two years are moved here before they are deleted from
-- audit_log: the audit_log columns as they are now, plus the moment of the move.
-- created_at is copied from the live entry, hence no default.
CREATE TABLE IF NOT EXISTS audit_archive (
    id          TEXT PRIMARY KEY,
    action      TEXT NOT NULL,
    entity_type TEXT NOT NULL,
    entity_id   TEXT NOT NULL,
    metadata    TEXT,
    created_at  INTEGER NOT NULL,
    archived_at INTEGER NOT NULL DEFAULT (unixepoch())
);

CREATE INDEX IF NOT EXISTS idx_audit_archive_created ON audit_archive(created_at);
