-- The import batch an issued draft came from, when it was brought over from
-- another accounting program: that program may already have sent the invoice
-- to ANAF, so the submission asks the user before sending it again.
ALTER TABLE invoices ADD COLUMN imported_batch_id TEXT REFERENCES import_batch(id) ON DELETE SET NULL;

CREATE INDEX IF NOT EXISTS idx_invoices_imported_batch ON invoices(imported_batch_id) WHERE imported_batch_id IS NOT NULL;
