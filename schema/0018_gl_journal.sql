-- General ledger: one accounting note per source document, with its
-- double-entry lines. Posting a document again replaces its note (the
-- entries go with it), and the unique source index makes a second note for
-- the same document impossible.
CREATE TABLE IF NOT EXISTS gl_journal (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    journal_id TEXT NOT NULL,
    journal_type TEXT NOT NULL,
    transaction_id TEXT NOT NULL,
    transaction_date TEXT NOT NULL,
    description TEXT,
    source_type TEXT NOT NULL,
    source_id TEXT NOT NULL,
    customer_id TEXT,
    supplier_id TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch())
);

-- account_code matches chart_of_accounts.account_code by value; amounts are
-- decimal text in RON, and each line is either a debit or a credit.
CREATE TABLE IF NOT EXISTS gl_entry (
    id TEXT PRIMARY KEY NOT NULL,
    journal_pk TEXT NOT NULL REFERENCES gl_journal(id) ON DELETE CASCADE,
    record_id INTEGER NOT NULL,
    account_code TEXT NOT NULL,
    debit TEXT NOT NULL DEFAULT '0.00',
    credit TEXT NOT NULL DEFAULT '0.00',
    partner_cui TEXT,
    customer_id TEXT,
    supplier_id TEXT,
    tax_type TEXT,
    tax_code TEXT,
    tax_percentage TEXT,
    tax_base TEXT,
    tax_amount TEXT
);

CREATE UNIQUE INDEX IF NOT EXISTS idx_gl_journal_source ON gl_journal(company_id, source_type, source_id);
CREATE INDEX IF NOT EXISTS idx_gl_journal_company_date ON gl_journal(company_id, transaction_date);
