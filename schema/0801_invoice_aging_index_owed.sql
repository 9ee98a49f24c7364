-- The ageing and the declarations read only invoices past their draft, yet
-- every invoice went into this index, drafts included: an import of tens of
-- thousands of drafts wrote each of them into it under its write lock. Kept to
-- the invoices past their draft, with the same columns, it answers the same
-- reads: each states that it leaves drafts out (the ageing by the owed
-- statuses it names, the others by status != 'DRAFT'), and a draft enters it
-- when it is validated.
DROP INDEX IF EXISTS idx_invoices_aging;
CREATE INDEX IF NOT EXISTS idx_invoices_aging
    ON invoices(company_id, status, issue_date, contact_id, due_date, total_amount, currency, exchange_rate, id)
    WHERE status != 'DRAFT' OR status IN ('VALIDATED','SUBMITTED','QUEUED');
