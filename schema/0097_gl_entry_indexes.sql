-- Hot read paths of ledger entries: by account (trial balance, account sheet,
-- cash-VAT split of 4428, VAT reconciliation) and by journal (the join to
-- gl_journal and the cascade when a journal is deleted and posted again).
CREATE INDEX IF NOT EXISTS idx_gl_entry_account
    ON gl_entry(account_code);
CREATE INDEX IF NOT EXISTS idx_gl_entry_journal
    ON gl_entry(journal_pk);
