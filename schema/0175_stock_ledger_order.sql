-- The stock card is read and valued in the order (entry_date, seq, created_at,
-- rowid) within a product and location; this index serves that order, the
-- second one finds the rows of one document, the third the rows that left a
-- location below zero.
CREATE INDEX IF NOT EXISTS idx_stock_ledger_order
    ON stock_ledger(company_id, product_id, gestiune_id, entry_date, seq, created_at);
CREATE INDEX IF NOT EXISTS idx_stock_ledger_doc_ref
    ON stock_ledger(company_id, doc_ref);
CREATE INDEX IF NOT EXISTS idx_stock_ledger_negative
    ON stock_ledger(company_id, product_id, gestiune_id, entry_date, seq, created_at)
    WHERE substr(run_qty, 1, 1) = '-';
