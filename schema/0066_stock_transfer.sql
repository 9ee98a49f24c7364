-- Transfers of a product between two locations of a company (form 14-3-3A)
-- at the source location's valued cost. Only the analytic stock per
-- location moves: 371 is unchanged at company level, so the stock posting
-- ignores the TRANSFER rows of stock_ledger.

CREATE TABLE IF NOT EXISTS stock_transfers (
    id                TEXT NOT NULL PRIMARY KEY,
    company_id        TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    product_id        TEXT NOT NULL REFERENCES products(id),
    from_gestiune_id  TEXT NOT NULL REFERENCES gestiune(id),
    to_gestiune_id    TEXT NOT NULL REFERENCES gestiune(id),
    transfer_date     TEXT NOT NULL,
    -- six decimals
    qty               TEXT NOT NULL,
    -- cost at the exit from the source, two decimals
    unit_cost         TEXT NOT NULL,
    -- qty * unit_cost, two decimals
    value             TEXT NOT NULL,
    transfer_ref      TEXT,
    notes             TEXT,
    created_at        INTEGER NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_stock_transfers_company_date
    ON stock_transfers(company_id, transfer_date);
