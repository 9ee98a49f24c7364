-- Locked accounting months of a company.

CREATE TABLE IF NOT EXISTS period_locks (
    id          TEXT PRIMARY KEY NOT NULL,
    company_id  TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    -- YYYY-MM
    period      TEXT NOT NULL,
    locked_at   INTEGER NOT NULL,
    -- 'manual' or 'declaration:' followed by the declaration code
    source      TEXT NOT NULL,
    locked_by   TEXT,
    note        TEXT,
    UNIQUE(company_id, period)
);

CREATE INDEX IF NOT EXISTS idx_period_locks_company ON period_locks(company_id);
