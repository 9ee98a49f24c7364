-- The ledger reports read every line of a company up to a date (the trial
-- balance of a year sums all the years before it into the opening): journals
-- by company and date, then their lines' account, amounts and partner. These
-- indexes hold everything those reads select, so the rows themselves are
-- never visited; the narrower indexes stay for the writers and other readers.
-- A partner's ledger finds its lines through the partner code.
CREATE INDEX IF NOT EXISTS idx_gl_journal_company_date_id
    ON gl_journal(company_id, transaction_date, id);
CREATE INDEX IF NOT EXISTS idx_gl_entry_journal_amounts
    ON gl_entry(journal_pk, account_code, debit, credit, partner_cui);
CREATE INDEX IF NOT EXISTS idx_gl_entry_partner
    ON gl_entry(partner_cui, journal_pk) WHERE partner_cui IS NOT NULL;
