-- Stock-taking and the inventory register, after the forms "Registru-inventar"
-- (14-1-2) and "Listă de inventariere" (14-3-12).

-- One stock-taking.
-- type: 'ANUAL', 'INCEPERE', 'INCETARE', 'PREDARE_GESTIUNE' or 'CALAMITATE' (yearly,
-- start of activity, end of activity, handover of a stock location, calamity).
-- status: 'DRAFT' or 'FINALIZED'.
CREATE TABLE IF NOT EXISTS inventory_sessions (
    id              TEXT PRIMARY KEY NOT NULL,
    company_id      TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    reference_date  TEXT NOT NULL,                  -- YYYY-MM-DD the count refers to
    fiscal_year     INTEGER NOT NULL,
    type            TEXT NOT NULL DEFAULT 'ANUAL',
    gestiune        TEXT,                           -- stock location counted; NULL = all
    status          TEXT NOT NULL DEFAULT 'DRAFT',
    comisie_members TEXT NOT NULL DEFAULT '[]',     -- JSON array of the committee members
    notes           TEXT,
    created_at      INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at      INTEGER NOT NULL DEFAULT (unixepoch())
);

-- Counted items of a stock-taking. Quantities have six decimals; values are at the
-- unit cost of the count date and diff_value (counted minus book) is signed.
-- diff_cause: 'perisabilitati', 'imputabil', 'neimputabil', 'depreciere' or 'altele'.
CREATE TABLE IF NOT EXISTS inventory_lines (
    id              TEXT PRIMARY KEY NOT NULL,
    session_id      TEXT NOT NULL REFERENCES inventory_sessions(id) ON DELETE CASCADE,
    account_code    TEXT NOT NULL,                  -- stock account (371, 301, 345 ...)
    item_name       TEXT NOT NULL,
    um              TEXT NOT NULL DEFAULT 'buc',
    qty_scriptic    TEXT NOT NULL DEFAULT '0.000000',   -- book quantity
    qty_faptic      TEXT NOT NULL DEFAULT '0.000000',   -- counted quantity
    unit_price      TEXT NOT NULL DEFAULT '0.00',
    value_contabila TEXT NOT NULL DEFAULT '0.00',
    value_inventar  TEXT NOT NULL DEFAULT '0.00',
    diff_value      TEXT NOT NULL DEFAULT '0.00',
    diff_cause      TEXT,
    -- 1 = shortage charged to the storekeeper (posted 461/4282 against 758 plus VAT).
    imputable       INTEGER NOT NULL DEFAULT 0,
    -- By value, no foreign key: the count survives changes to the catalogue.
    -- NULL for lines without a product.
    product_id      TEXT,
    created_at      INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at      INTEGER NOT NULL DEFAULT (unixepoch())
);

-- Rows of the inventory register, numbered consecutively per company and year.
-- source_session_id is the stock-taking the row came from; NULL = entered by hand.
CREATE TABLE IF NOT EXISTS registru_inventar_entries (
    id                TEXT PRIMARY KEY NOT NULL,
    company_id        TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    fiscal_year       INTEGER NOT NULL,
    seq_no            INTEGER NOT NULL,
    recap_text        TEXT NOT NULL,                -- column 2
    value_contabila   TEXT NOT NULL DEFAULT '0.00', -- column 3
    value_inventar    TEXT NOT NULL DEFAULT '0.00', -- column 4
    diff_value        TEXT NOT NULL DEFAULT '0.00', -- column 5, signed
    diff_cause        TEXT NOT NULL DEFAULT '',     -- column 6
    source_session_id TEXT,
    created_at        INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE(company_id, fiscal_year, seq_no)
);

CREATE INDEX IF NOT EXISTS idx_inventory_sessions_company ON inventory_sessions(company_id, fiscal_year);
CREATE INDEX IF NOT EXISTS idx_inventory_lines_session ON inventory_lines(session_id);
CREATE INDEX IF NOT EXISTS idx_registru_inventar_company_year ON registru_inventar_entries(company_id, fiscal_year, seq_no);
