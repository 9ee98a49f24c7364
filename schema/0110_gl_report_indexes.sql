-- The ledger reports read every line of a company up to a date (the trial
-- balance of a year sums all the years before it into the opening): journals
-- by company and date, then their lines' account and amounts. Both indexes
-- hold everything those reads select, so the rows themselves are never
-- visited; the narrower indexes stay for the writers and the other readers.
CREATE INDEX IF NOT EXISTS idx_gl_journal_company_date_id
    ON gl_journal(company_id, transaction_date, id);
CREATE INDEX IF NOT EXISTS idx_gl_entry_journal_amounts
    ON gl_entry(journal_pk, account_code, debit, credit);
