-- The invoice list of one company by issue date: the count of all matches and
-- the newest page are read from this index alone, without visiting the rows
-- the count does not need.
CREATE INDEX IF NOT EXISTS idx_invoices_company_issue_date
    ON invoices(company_id, issue_date, number);
