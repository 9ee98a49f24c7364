-- The collected total reads every payment of the company: its invoice, amount
-- and currency. Through the company's index each row cost a visit to the
-- payment's own row; these columns answer it alone.
CREATE INDEX IF NOT EXISTS idx_payments_company_amounts ON payments(company_id, currency, invoice_id, amount);

-- Planned beside indexes that have statistics, an index without any looks
-- narrower than it is (ten rows a company): the table's statistics are taken
-- again now, in SQLite's bounded sample as the pool takes them, rather than
-- when a connection next closes.
PRAGMA analysis_limit = 400;
ANALYZE payments;
