-- Bank statement import: the company's own bank accounts, the statement
-- files imported into them (MT940, CAMT.053, CSV) and their lines.

CREATE TABLE IF NOT EXISTS bank_accounts (
    id          TEXT PRIMARY KEY NOT NULL,
    company_id  TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    iban        TEXT NOT NULL,
    bank_name   TEXT NOT NULL DEFAULT '',
    currency    TEXT NOT NULL DEFAULT 'RON',
    -- 5121 for a RON account, 5124 for a foreign-currency one
    gl_account  TEXT NOT NULL DEFAULT '5121',
    created_at  INTEGER NOT NULL DEFAULT (strftime('%s','now'))
);

CREATE TABLE IF NOT EXISTS bank_statements (
    id               TEXT PRIMARY KEY NOT NULL,
    company_id       TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    -- a statement outlives the deletion of the bank account it came from
    bank_account_id  TEXT REFERENCES bank_accounts(id) ON DELETE SET NULL,
    -- MT940, CAMT053 or CSV
    source_format    TEXT NOT NULL,
    statement_ref    TEXT NOT NULL DEFAULT '',
    opening_balance  TEXT NOT NULL DEFAULT '0',
    closing_balance  TEXT NOT NULL DEFAULT '0',
    statement_date   TEXT NOT NULL DEFAULT '',
    -- hash of the raw file bytes
    content_hash     TEXT NOT NULL,
    created_at       INTEGER NOT NULL DEFAULT (strftime('%s','now')),
    -- the same file cannot be imported twice for a company
    UNIQUE(company_id, content_hash)
);

CREATE TABLE IF NOT EXISTS bank_transactions (
    id                  TEXT PRIMARY KEY NOT NULL,
    statement_id        TEXT NOT NULL REFERENCES bank_statements(id) ON DELETE CASCADE,
    company_id          TEXT NOT NULL,
    booking_date        TEXT NOT NULL,
    value_date          TEXT,
    -- signed: positive = money in (credit), negative = money out (debit)
    amount              TEXT NOT NULL,
    currency            TEXT NOT NULL DEFAULT 'RON',
    counterparty_name   TEXT,
    counterparty_iban   TEXT,
    counterparty_cui    TEXT,
    -- payment details (MT940 :86:, CAMT remittance information, CSV description)
    reference           TEXT,
    txn_hash            TEXT NOT NULL,
    -- UNMATCHED, MATCHED or IGNORED
    status              TEXT NOT NULL DEFAULT 'UNMATCHED',
    -- by value, no foreign key
    matched_invoice_id  TEXT,
    matched_payment_id  TEXT,
    -- a line is stored once per statement
    UNIQUE(statement_id, txn_hash)
);

CREATE INDEX IF NOT EXISTS idx_bank_txn_company ON bank_transactions(company_id);
CREATE INDEX IF NOT EXISTS idx_bank_txn_status ON bank_transactions(company_id, status);
CREATE INDEX IF NOT EXISTS idx_bank_stmt_company ON bank_statements(company_id);
