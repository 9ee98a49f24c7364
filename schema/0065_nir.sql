-- Goods reception notes (NIR, form 14-3-1A) for quantity-value stock at cost
-- and for value-only retail stock (cost + markup + VAT not yet due = sale
-- price). Finalising posts 371 = 607 against the invoice's 607 = 401, so the
-- purchase is not counted twice; retail mode adds 371 = 378 and 371 = 4428.

CREATE TABLE IF NOT EXISTS nir_documents (
    id                   TEXT NOT NULL PRIMARY KEY,
    company_id           TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    gestiune_id          TEXT NOT NULL REFERENCES gestiune(id),
    received_invoice_id  TEXT REFERENCES received_invoices(id),
    supplier_name        TEXT,
    supplier_cui         TEXT,
    nir_series           TEXT,
    nir_number           INTEGER NOT NULL,
    nir_date             TEXT NOT NULL,
    -- 0 = quantity-value stock, 1 = value-only retail stock
    retail_mode          INTEGER NOT NULL DEFAULT 0,
    -- draft or finalized
    status               TEXT NOT NULL DEFAULT 'draft',
    -- reception committee, free text printed on the form
    comisie_receptie     TEXT,
    observatii           TEXT,
    created_at           INTEGER NOT NULL,
    finalized_at         INTEGER,
    UNIQUE(company_id, nir_series, nir_number)
);

CREATE TABLE IF NOT EXISTS nir_lines (
    id              TEXT NOT NULL PRIMARY KEY,
    nir_id          TEXT NOT NULL REFERENCES nir_documents(id) ON DELETE CASCADE,
    product_id      TEXT REFERENCES products(id),
    denumire        TEXT NOT NULL,
    um              TEXT,
    -- six decimals
    qty             TEXT NOT NULL,
    -- without VAT
    unit_cost       TEXT NOT NULL,
    vat_rate        TEXT NOT NULL,
    -- markup percent, retail mode only
    adaos_pct       TEXT,
    -- qty * unit_cost
    value_cost      TEXT NOT NULL,
    -- value_cost * adaos_pct / 100
    value_adaos     TEXT NOT NULL DEFAULT '0.00',
    -- (value_cost + value_adaos) * vat_rate / 100
    value_tva_neex  TEXT NOT NULL DEFAULT '0.00',
    -- value_cost + value_adaos + value_tva_neex
    pret_amanunt    TEXT NOT NULL DEFAULT '0.00',
    line_no         INTEGER NOT NULL
);

ALTER TABLE companies ADD COLUMN nir_series TEXT;
ALTER TABLE companies ADD COLUMN last_nir_number INTEGER NOT NULL DEFAULT 0;

CREATE INDEX IF NOT EXISTS idx_nir_documents_company ON nir_documents(company_id, nir_date);
CREATE INDEX IF NOT EXISTS idx_nir_documents_invoice ON nir_documents(received_invoice_id);
CREATE INDEX IF NOT EXISTS idx_nir_lines_nir ON nir_lines(nir_id, line_no);
