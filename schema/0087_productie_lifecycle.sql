-- Life cycle of production orders: planned, in_progress, finalized, cancelled
-- (draft is reserved and treated like planned). Only finalized orders move
-- stock and post to the ledger. Orders written so far are all finalized, which
-- is the column's default already, so no row is touched.
ALTER TABLE productie_orders ADD COLUMN planned_date TEXT;

CREATE INDEX IF NOT EXISTS idx_productie_orders_company_status
    ON productie_orders(company_id, status);
