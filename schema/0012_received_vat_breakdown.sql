-- Received invoices get their net and VAT totals and a breakdown by VAT
-- rate and category, as the purchase ledger and the VAT return need them.
-- The totals stay NULL where the source did not give them.
CREATE TABLE IF NOT EXISTS received_invoice_vat_lines (
    id TEXT PRIMARY KEY,
    received_invoice_id TEXT NOT NULL REFERENCES received_invoices(id) ON DELETE CASCADE,
    vat_rate TEXT NOT NULL,
    vat_category TEXT NOT NULL,
    base_amount TEXT NOT NULL,
    vat_amount TEXT NOT NULL
);

ALTER TABLE received_invoices ADD COLUMN net_amount TEXT;
ALTER TABLE received_invoices ADD COLUMN vat_amount TEXT;

CREATE INDEX IF NOT EXISTS idx_received_vat_lines_invoice ON received_invoice_vat_lines(received_invoice_id);
