-- The overview's aged payables weigh every invoice received up to a day: ten
-- years hold tens of thousands. Read through the (company, issue date) index,
-- each one cost a visit to the invoice's own row, which also holds its file's
-- path, its texts and its download's data (50,000 invoices: 66-88 ms in
-- sqlite3). An index holding each column the ageing's totals read answers it
-- without those visits (21-29 ms), as the issued invoices' ageing index does.
CREATE INDEX IF NOT EXISTS idx_received_aging
    ON received_invoices(company_id, issue_date, issuer_cui, total_amount, currency, exchange_rate, id);
