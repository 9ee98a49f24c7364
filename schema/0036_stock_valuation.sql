-- Valued stock ledger (the stock card): one row per entry or exit of a product, with
-- the running quantity and value after it. Quantities have six decimals, values two.
CREATE TABLE IF NOT EXISTS stock_ledger (
    id             TEXT PRIMARY KEY NOT NULL,
    company_id     TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    -- The card belongs to the product: deleting the product deletes its rows.
    product_id     TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    entry_date     TEXT NOT NULL,                       -- YYYY-MM-DD
    seq            INTEGER NOT NULL DEFAULT 0,          -- order within the same day
    direction      TEXT NOT NULL,                       -- 'IN' or 'OUT'
    qty            TEXT NOT NULL DEFAULT '0.000000',
    -- Entry: purchase cost per unit; exit: valued cost of goods sold per unit.
    unit_cost      TEXT NOT NULL DEFAULT '0.00',
    value          TEXT NOT NULL DEFAULT '0.00',
    run_qty        TEXT NOT NULL DEFAULT '0.000000',    -- on hand after this row
    run_value      TEXT NOT NULL DEFAULT '0.00',        -- on hand after this row
    fifo_remaining TEXT NOT NULL DEFAULT '0.000000',    -- unconsumed part of this entry layer
    doc_type       TEXT,                                -- e.g. 'TRANSFER'
    doc_ref        TEXT,
    source_type    TEXT,
    source_id      TEXT,
    notes          TEXT,
    created_at     INTEGER NOT NULL DEFAULT (unixepoch())
);

-- Valuation method and running figures per product.
-- 'CMP' (weighted average cost) or 'FIFO'.
ALTER TABLE products ADD COLUMN valuation_method TEXT NOT NULL DEFAULT 'CMP';
-- 371, 301, 302x or 345.
ALTER TABLE products ADD COLUMN stock_account TEXT NOT NULL DEFAULT '371';
-- Running weighted-average unit cost.
ALTER TABLE products ADD COLUMN avg_cost TEXT NOT NULL DEFAULT '0.00';
-- Running total value in stock.
ALTER TABLE products ADD COLUMN stock_value TEXT NOT NULL DEFAULT '0.00';

CREATE INDEX IF NOT EXISTS idx_stock_ledger_product ON stock_ledger(company_id, product_id, entry_date);
