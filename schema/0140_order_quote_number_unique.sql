-- An order or quote number is unique within its company and series, and the
-- database now holds to it. The old constraint let two rows without a series
-- share a number (NULL never equals NULL), and an installation may already keep
-- such pairs. The earliest row of each number stays in the index; the later
-- ones are marked and left out, so this script never fails on old data.
ALTER TABLE orders ADD COLUMN legacy_duplicate_number INTEGER NOT NULL DEFAULT 0;
ALTER TABLE quotes ADD COLUMN legacy_duplicate_number INTEGER NOT NULL DEFAULT 0;

UPDATE orders SET legacy_duplicate_number = 1
 WHERE EXISTS (SELECT 1 FROM orders AS earlier
                WHERE earlier.company_id = orders.company_id
                  AND COALESCE(earlier.series, '') = COALESCE(orders.series, '')
                  AND earlier.number = orders.number
                  AND earlier.rowid < orders.rowid);

UPDATE quotes SET legacy_duplicate_number = 1
 WHERE EXISTS (SELECT 1 FROM quotes AS earlier
                WHERE earlier.company_id = quotes.company_id
                  AND COALESCE(earlier.series, '') = COALESCE(quotes.series, '')
                  AND earlier.number = quotes.number
                  AND earlier.rowid < quotes.rowid);

CREATE UNIQUE INDEX idx_orders_company_series_number
    ON orders(company_id, COALESCE(series, ''), number) WHERE legacy_duplicate_number = 0;
CREATE UNIQUE INDEX idx_quotes_company_series_number
    ON quotes(company_id, COALESCE(series, ''), number) WHERE legacy_duplicate_number = 0;

-- The lists read a company's documents newest first.
CREATE INDEX IF NOT EXISTS idx_orders_company_date
    ON orders(company_id, order_date DESC, number DESC);
CREATE INDEX IF NOT EXISTS idx_quotes_company_date
    ON quotes(company_id, issue_date DESC, number DESC);
