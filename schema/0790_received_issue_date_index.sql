-- Each message the SPV intake takes in looks for the same invoice already
-- received: the company's invoices of that issue date with that series and
-- number. With only the company's and its status' index it read every invoice
-- the company had received, so the intake slowed as the books grew (20,000
-- messages took 654 s where the first 5,000 took 88 s). The lists and the
-- returns, which read a company's received invoices by their dates, take it too.
CREATE INDEX IF NOT EXISTS idx_received_company_issue_date ON received_invoices(company_id, issue_date);
