-- Payments made to suppliers against received invoices, the mirror of payments.
-- Under the cash-accounting regime they unlock the buyer's deferred VAT deduction
-- (Fiscal Code art. 297); any kind of settlement counts, matched per received invoice.
CREATE TABLE IF NOT EXISTS received_invoice_payments (
    id                  TEXT PRIMARY KEY NOT NULL,
    received_invoice_id TEXT NOT NULL REFERENCES received_invoices(id) ON DELETE CASCADE,
    company_id          TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    amount              TEXT NOT NULL,                      -- decimal text
    currency            TEXT NOT NULL DEFAULT 'RON',        -- ISO 4217
    paid_at             TEXT NOT NULL,                      -- YYYY-MM-DD
    method              TEXT NOT NULL DEFAULT 'transfer',
    reference           TEXT,
    notes               TEXT,
    created_at          INTEGER NOT NULL DEFAULT (unixepoch())
);

CREATE INDEX IF NOT EXISTS idx_recv_payments_invoice ON received_invoice_payments(received_invoice_id);
CREATE INDEX IF NOT EXISTS idx_recv_payments_company ON received_invoice_payments(company_id);
CREATE INDEX IF NOT EXISTS idx_recv_payments_paid_at ON received_invoice_payments(paid_at);
