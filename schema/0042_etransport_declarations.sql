-- RO e-Transport declarations sent to ANAF, kept to follow the validity of the UIT
-- code: 5 days for national transport (operation code 30), 15 days for intra-community
-- operations and import or export, counted from the submission. Goods and amounts stay
-- in the generated XML; only what the follow-up needs is stored here.
CREATE TABLE IF NOT EXISTS etransport_declarations (
    id                 TEXT PRIMARY KEY NOT NULL,
    company_id         TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    uit                TEXT,                          -- NULL until ANAF returns it
    index_incarcare    TEXT NOT NULL DEFAULT '',      -- upload index
    cod_tip_operatiune TEXT NOT NULL DEFAULT '',
    partner_name       TEXT NOT NULL DEFAULT '',
    vehicle            TEXT NOT NULL DEFAULT '',
    test_mode          INTEGER NOT NULL DEFAULT 0,    -- 1 = sent to the test environment
    submitted_at       INTEGER NOT NULL,
    expires_at         INTEGER NOT NULL,
    created_at         INTEGER NOT NULL DEFAULT (unixepoch())
);

-- A company's declarations, newest first.
CREATE INDEX IF NOT EXISTS idx_etransport_decl_company ON etransport_declarations(company_id, submitted_at DESC);
