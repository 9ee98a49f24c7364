-- Secondary offices (work points). Wage income tax due at an office with at least five
-- employees is declared separately in D112 (section angajatorF2), per fiscal code of
-- the office. D112 carries only the code, sequence and sums; the name is for display.
CREATE TABLE IF NOT EXISTS secondary_offices (
    id         TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    cif        TEXT NOT NULL,                -- fiscal code of the office
    name       TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE(company_id, cif)
);

-- Fiscal code of the secondary office the employee belongs to; '' = head office.
ALTER TABLE employees ADD COLUMN sediu_cif TEXT NOT NULL DEFAULT '';
