-- The invoice each staged invoice of a batch became, or was found to be,
-- when the batch was committed. The commit wrote it into the staged row
-- itself: 50,000 rows that carry their source's whole record, rewritten
-- under the write lock to fill in one id each (17 MiB of the WAL for 50,000
-- invoices). Kept here instead, one narrow row per staged invoice, in the
-- order the batch was staged (the ids rise with time, so a batch's rows go
-- at the end of the table, not among the earlier batches' rows). The staged
-- row keeps what the resolve step found: a live invoice it matches, or the
-- earlier staged row it repeats.
CREATE TABLE IF NOT EXISTS import_staging_invoice_link (
    staging_id TEXT PRIMARY KEY REFERENCES import_staging_invoice(id) ON DELETE CASCADE,
    invoice_id TEXT NOT NULL
) WITHOUT ROWID;
