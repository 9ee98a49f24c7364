-- The moment (Unix seconds) the upload of an invoice to e-Factura was about to
-- leave, committed before the request is sent. While it is set and the invoice
-- is QUEUED without an upload index, the authority may already hold the
-- invoice: it is reconciled with the SPV list, never reverted or sent again
-- on a guess. It is cleared when the outcome is known to have filed nothing.
ALTER TABLE invoices ADD COLUMN anaf_upload_started_at INTEGER;
CREATE INDEX IF NOT EXISTS idx_invoices_upload_started ON invoices(company_id, status)
    WHERE anaf_upload_started_at IS NOT NULL;
