-- Disassemblies, stock counts, transfers and the receipts and issues recorded
-- by hand are numbered like the company's other documents, so that the books,
-- the stock card and the audit file name them as the user sees them. A
-- disassembly takes its number when it is posted, a count when its
-- differences go into stock, a transfer or a movement by hand when it is
-- written without a reference typed for it; each in its own transaction, per
-- company and series. The documents already written are numbered in the
-- order they were made, and each company's counter continues after them.
ALTER TABLE companies ADD COLUMN last_dezmembrare_number INTEGER NOT NULL DEFAULT 0;
ALTER TABLE companies ADD COLUMN last_inventory_number INTEGER NOT NULL DEFAULT 0;
ALTER TABLE companies ADD COLUMN last_transfer_number INTEGER NOT NULL DEFAULT 0;
ALTER TABLE companies ADD COLUMN last_stock_movement_number INTEGER NOT NULL DEFAULT 0;
ALTER TABLE dezmembrari ADD COLUMN series TEXT;
ALTER TABLE dezmembrari ADD COLUMN number INTEGER;
ALTER TABLE inventory_sessions ADD COLUMN series TEXT;
ALTER TABLE inventory_sessions ADD COLUMN number INTEGER;

UPDATE dezmembrari SET series = 'DZM', number = (
    SELECT COUNT(*) FROM dezmembrari earlier
    WHERE earlier.company_id = dezmembrari.company_id AND earlier.status = 'POSTED'
      AND (earlier.created_at < dezmembrari.created_at
           OR (earlier.created_at = dezmembrari.created_at AND earlier.rowid <= dezmembrari.rowid)))
WHERE status = 'POSTED';

UPDATE inventory_sessions SET series = 'INV', number = (
    SELECT COUNT(*) FROM inventory_sessions earlier
    WHERE earlier.company_id = inventory_sessions.company_id
      AND EXISTS (SELECT 1 FROM stock_ledger s WHERE s.company_id = earlier.company_id
                  AND s.source_type = 'INVENTORY' AND s.source_id = earlier.id)
      AND (earlier.created_at < inventory_sessions.created_at
           OR (earlier.created_at = inventory_sessions.created_at AND earlier.rowid <= inventory_sessions.rowid)))
WHERE EXISTS (SELECT 1 FROM stock_ledger s WHERE s.company_id = inventory_sessions.company_id
              AND s.source_type = 'INVENTORY' AND s.source_id = inventory_sessions.id);

-- How many of each a company has without a reference, taken before they are numbered.
CREATE TEMP TABLE transfer_counts AS SELECT company_id, COUNT(*) AS n FROM stock_transfers
    WHERE NULLIF(TRIM(transfer_ref), '') IS NULL GROUP BY company_id;
CREATE TEMP TABLE movement_counts AS SELECT company_id, COUNT(*) AS n FROM stock_ledger
    WHERE source_type = 'MANUAL' AND source_id IS NULL AND NULLIF(TRIM(doc_ref), '') IS NULL GROUP BY company_id;

-- A transfer written without a reference gets the next of its series; so
-- does a receipt or issue by hand written without one (a row marked by
-- nothing but itself).
UPDATE stock_transfers SET transfer_ref = 'TR-' || printf('%04d', numbered.n)
FROM (SELECT id, ROW_NUMBER() OVER (PARTITION BY company_id ORDER BY created_at, rowid) AS n
      FROM stock_transfers WHERE NULLIF(TRIM(transfer_ref), '') IS NULL) AS numbered
WHERE stock_transfers.id = numbered.id;

UPDATE stock_ledger SET doc_ref = 'MAN-' || printf('%04d', numbered.n)
FROM (SELECT id, ROW_NUMBER() OVER (PARTITION BY company_id ORDER BY created_at, rowid) AS n
      FROM stock_ledger WHERE source_type = 'MANUAL' AND source_id IS NULL AND NULLIF(TRIM(doc_ref), '') IS NULL)
     AS numbered
WHERE stock_ledger.id = numbered.id;

UPDATE companies SET
    last_dezmembrare_number = (SELECT COALESCE(MAX(number), 0) FROM dezmembrari WHERE company_id = companies.id),
    last_inventory_number = (SELECT COALESCE(MAX(number), 0) FROM inventory_sessions WHERE company_id = companies.id),
    last_transfer_number = (SELECT COALESCE(MAX(n), 0) FROM transfer_counts WHERE company_id = companies.id),
    last_stock_movement_number = (SELECT COALESCE(MAX(n), 0) FROM movement_counts WHERE company_id = companies.id);

DROP TABLE transfer_counts;
DROP TABLE movement_counts;

CREATE UNIQUE INDEX IF NOT EXISTS idx_dezmembrari_number ON dezmembrari(company_id, series, number);
CREATE UNIQUE INDEX IF NOT EXISTS idx_inventory_sessions_number ON inventory_sessions(company_id, series, number);
