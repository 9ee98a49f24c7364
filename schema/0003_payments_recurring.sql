-- Payments received against issued invoices, and templates of invoices
-- issued on a schedule.
PRAGMA foreign_keys = ON;

-- Money received against an issued invoice; amount is decimal text,
-- method is transfer, cash, card or other.
CREATE TABLE IF NOT EXISTS payments (
    id TEXT PRIMARY KEY NOT NULL,
    invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    company_id TEXT NOT NULL,
    amount TEXT NOT NULL,
    currency TEXT NOT NULL DEFAULT 'RON',
    paid_at TEXT NOT NULL,
    method TEXT NOT NULL DEFAULT 'transfer',
    reference TEXT,
    notes TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch())
);

-- Recurring invoice templates: frequency is monthly, quarterly or annual,
-- day_of_month 1 to 28 so that every month has that day; lines_json holds
-- the lines copied into each generated invoice.
CREATE TABLE IF NOT EXISTS recurring_invoices (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL,
    template_name TEXT NOT NULL,
    client_id TEXT NOT NULL REFERENCES contacts(id),
    frequency TEXT NOT NULL,
    next_issue_date TEXT NOT NULL,
    day_of_month INTEGER NOT NULL DEFAULT 1,
    auto_submit_anaf INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1,
    series TEXT NOT NULL,
    lines_json TEXT NOT NULL,
    notes TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);

CREATE INDEX IF NOT EXISTS idx_payments_invoice ON payments(invoice_id);
CREATE INDEX IF NOT EXISTS idx_payments_company ON payments(company_id);
CREATE INDEX IF NOT EXISTS idx_payments_paid_at ON payments(paid_at);
CREATE INDEX IF NOT EXISTS idx_recurring_company ON recurring_invoices(company_id);
CREATE INDEX IF NOT EXISTS idx_recurring_next_date ON recurring_invoices(next_issue_date);
CREATE INDEX IF NOT EXISTS idx_recurring_active ON recurring_invoices(active);
