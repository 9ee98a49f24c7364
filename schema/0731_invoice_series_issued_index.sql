-- The invoices of a series that are no longer drafts, by number: the one just
-- before and the one just after a number (the check that a series is dated in
-- the order of its numbers) are found at once instead of by walking every
-- draft of the series. An import of 50,000 invoices, each a draft until it
-- is sent, walked them all for each one.
CREATE INDEX IF NOT EXISTS idx_invoices_series_issued ON invoices(company_id, series, number)
    WHERE status != 'DRAFT';
