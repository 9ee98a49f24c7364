-- A receipt number is unique within its company and series, and the database
-- now holds to it, so two receipts issued at the same moment can never share a
-- number. Installations may already keep such pairs: the earliest row of each
-- number stays in the index, the later ones are marked and left out, so this
-- script never fails on old data.
ALTER TABLE receipts ADD COLUMN legacy_duplicate_number INTEGER NOT NULL DEFAULT 0;

UPDATE receipts SET legacy_duplicate_number = 1
 WHERE EXISTS (SELECT 1 FROM receipts AS earlier
                WHERE earlier.company_id = receipts.company_id
                  AND earlier.series = receipts.series
                  AND earlier.number = receipts.number
                  AND earlier.rowid < receipts.rowid);

CREATE UNIQUE INDEX idx_receipts_company_series_number
    ON receipts(company_id, series, number) WHERE legacy_duplicate_number = 0;

-- The list reads a company's receipts newest first.
CREATE INDEX IF NOT EXISTS idx_receipts_company_created
    ON receipts(company_id, created_at DESC, number DESC);
