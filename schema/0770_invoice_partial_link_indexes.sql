-- An import writes tens of thousands of invoices under the one write lock, and
-- each of them went into three indexes with an empty key: almost no invoice
-- reverses another, comes from a delivery note, or carries an upload index.
-- The reads of the first two look a value up (a credit note's invoice, an
-- invoice's delivery note, the deletion of one of those checking the invoices
-- that refer to it): an index of the invoices that have one serves them as the
-- whole did, and the planner now takes it even where every invoice has none
-- (it scanned the invoices then, an index of one empty key telling it nothing).
-- No read looks an invoice up by its upload index: each such query names the
-- invoice or the company, and their plans are the same without it.
DROP INDEX IF EXISTS idx_invoices_anaf_upload;
DROP INDEX IF EXISTS idx_invoices_storno_of;
CREATE INDEX IF NOT EXISTS idx_invoices_storno_of ON invoices(storno_of_invoice_id)
    WHERE storno_of_invoice_id IS NOT NULL;
DROP INDEX IF EXISTS idx_invoices_aviz_id;
CREATE INDEX IF NOT EXISTS idx_invoices_aviz_id ON invoices(aviz_id) WHERE aviz_id IS NOT NULL;
