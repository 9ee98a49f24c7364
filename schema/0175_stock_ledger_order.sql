-- The stock card is read and valued in the order (entry_date, seq, created_at,
-- rowid) within a product and location; this index serves that order, and the
-- second one finds the rows of one document.
CREATE INDEX IF NOT EXISTS idx_stock_ledger_order
    ON stock_ledger(company_id, product_id, gestiune_id, entry_date, seq, created_at);
CREATE INDEX IF NOT EXISTS idx_stock_ledger_doc_ref
    ON stock_ledger(company_id, doc_ref);
