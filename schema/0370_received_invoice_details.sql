-- A received invoice keeps what its supplier wrote: the due date and the
-- lines of the document (the series and number columns exist already).
-- `details_read` is 1 once the row's series, number, due date and lines were
-- taken from its XML; rows stored before are read again from their archived
-- file at the next start.
ALTER TABLE received_invoices ADD COLUMN due_date TEXT;
ALTER TABLE received_invoices ADD COLUMN details_read INTEGER NOT NULL DEFAULT 0;

CREATE TABLE IF NOT EXISTS received_invoice_lines (
    id TEXT PRIMARY KEY,
    received_invoice_id TEXT NOT NULL REFERENCES received_invoices(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    seller_code TEXT,
    quantity TEXT NOT NULL,
    unit_code TEXT,
    unit_price TEXT,
    line_amount TEXT NOT NULL,
    vat_rate TEXT,
    vat_category TEXT
);

CREATE INDEX IF NOT EXISTS idx_received_lines_invoice ON received_invoice_lines(received_invoice_id, position);
