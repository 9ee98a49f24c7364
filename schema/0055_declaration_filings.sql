-- History of declaration filings: one row per successful export of a declaration.
-- kind is the declaration code ('D300', 'D390', 'D394', 'D112', 'D205', 'D207',
-- 'SAFT', 'BILANT' ...); period is 'YYYY-MM' for monthly and 'YYYY' for yearly
-- declarations. The company id is kept by value (no foreign key).
CREATE TABLE declaration_filings (
    id               TEXT PRIMARY KEY NOT NULL,
    company_id       TEXT NOT NULL,
    kind             TEXT NOT NULL,
    period           TEXT NOT NULL,
    is_rectificative INTEGER NOT NULL DEFAULT 0,          -- 1 = corrective filing
    file_path        TEXT,
    -- 'EXPORTED', 'SUBMITTED', 'ACCEPTED' or 'REJECTED'.
    anaf_status      TEXT NOT NULL DEFAULT 'EXPORTED',
    filed_at         INTEGER NOT NULL
);

CREATE INDEX idx_decl_filings_company ON declaration_filings(company_id, kind, period);
