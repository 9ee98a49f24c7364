-- The overview asks how many issued invoices ANAF rejected and the newest of
-- them. Through the (company, issue date) index the count and the page
-- sifted the status from every invoice of the company (100,000 of ten years:
-- 70-100 ms for a row); by company and status they are read from the few
-- rows of that status, newest first.
CREATE INDEX IF NOT EXISTS idx_invoices_company_status_date ON invoices(company_id, status, issue_date, number);

-- The received invoices' list is newest first, and those of one day in the
-- order they were written: with the issue date descending the index holds
-- them in that order (ties by rowid, ascending), so a page is read from its
-- first row instead of sorting every received invoice of the company.
CREATE INDEX IF NOT EXISTS idx_received_company_newest ON received_invoices(company_id, issue_date DESC);

-- A period's received invoices are those booked in it (their issue date
-- unless their month was already declared when they came): the declarations,
-- their checks and the Intrastat thresholds ask that day, which no index held,
-- so each read every received invoice of the company.
CREATE INDEX IF NOT EXISTS idx_received_company_booked ON received_invoices(company_id, COALESCE(booked_on, issue_date));

-- Planned beside indexes that have statistics, an index without any looks
-- narrower than it is (ten rows a company): the table's statistics are taken
-- again now, in SQLite's bounded sample as the pool takes them, rather than
-- when a connection next closes.
PRAGMA analysis_limit = 400;
ANALYZE invoices;
ANALYZE received_invoices;
