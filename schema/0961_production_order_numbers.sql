-- Production orders are numbered like the company's other documents: a
-- series and a running number per company, taken with the order in its own
-- transaction, so that the books and the audit file name an order as the
-- user sees it. The orders already written are numbered in the order they
-- were made, and each company's counter continues after them.
ALTER TABLE companies ADD COLUMN last_production_number INTEGER NOT NULL DEFAULT 0;
ALTER TABLE productie_orders ADD COLUMN series TEXT;
ALTER TABLE productie_orders ADD COLUMN number INTEGER;

UPDATE productie_orders SET series = 'PRD', number = (
    SELECT COUNT(*) FROM productie_orders earlier
    WHERE earlier.company_id = productie_orders.company_id
      AND (earlier.created_at < productie_orders.created_at
           OR (earlier.created_at = productie_orders.created_at AND earlier.rowid <= productie_orders.rowid)));

UPDATE companies SET last_production_number = (
    SELECT COALESCE(MAX(number), 0) FROM productie_orders WHERE company_id = companies.id);

CREATE UNIQUE INDEX IF NOT EXISTS idx_productie_orders_number
    ON productie_orders(company_id, series, number);
