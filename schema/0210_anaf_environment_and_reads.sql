-- An upload remembers the e-Factura environment it went to (test or
-- prod): its status queries and its reconciliation ask that one, not
-- whatever the setting says later. NULL: sent before this was kept.
ALTER TABLE invoices ADD COLUMN anaf_environment TEXT;

-- When ANAF was last asked about the uploads processing state: the queries
-- of one upload are spaced out as it ages, well within the daily limit.
ALTER TABLE invoices ADD COLUMN anaf_status_checked_at INTEGER;

-- The sent messages the reconciliation has downloaded and read, by message
-- id within its environment: each is downloaded once, not on every pass.
CREATE TABLE anaf_sent_messages_read (
    environment TEXT NOT NULL,
    message_id TEXT NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    upload_id TEXT NOT NULL,
    invoice_number TEXT,
    issue_date TEXT,
    seller_code TEXT,
    read_at INTEGER NOT NULL,
    PRIMARY KEY (environment, message_id)
);
