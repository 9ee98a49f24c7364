-- The ageing weighs every invoice still owed up to a day: ten years hold some
-- hundred thousand. An index that holds each column it reads answers it
-- without visiting the invoices' own rows (their notes, files and texts);
-- the payments made up to that day are read the same way, from an index
-- holding the invoice and the amount of each.
CREATE INDEX IF NOT EXISTS idx_invoices_aging
    ON invoices(company_id, status, issue_date, contact_id, due_date, total_amount, currency, exchange_rate, id);
CREATE INDEX IF NOT EXISTS idx_payments_company_paid
    ON payments(company_id, paid_at, invoice_id, amount);
CREATE INDEX IF NOT EXISTS idx_received_payments_company_paid
    ON received_invoice_payments(company_id, paid_at, received_invoice_id, amount);
