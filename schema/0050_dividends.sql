-- Dividend distributions and the dividend tax withheld: 16% for dividends distributed
-- from 1 January 2026, 10% (transitional) for dividends from 2025 interim statements,
-- even when paid in 2026. Each row is posted (117, 457, 446) and feeds the dividend-tax
-- obligation of D100. The company id is kept by value (no foreign key); created_at is
-- always supplied by the application.
CREATE TABLE IF NOT EXISTS dividends (
    id                TEXT PRIMARY KEY,
    company_id        TEXT NOT NULL,
    distribution_date TEXT NOT NULL,               -- YYYY-MM-DD; decides the rate
    payment_date      TEXT,                        -- NULL = distributed, not paid yet
    gross_amount      TEXT NOT NULL,               -- decimal text
    tax_rate          INTEGER NOT NULL,            -- percent, 16 or 10
    tax_amount        TEXT NOT NULL,
    net_amount        TEXT NOT NULL,
    interim_2025      INTEGER NOT NULL DEFAULT 0,  -- 1 = from 2025 interim statements
    shareholder       TEXT,                        -- beneficiary name (also in D205)
    note              TEXT,
    created_at        INTEGER NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_dividends_company_period ON dividends(company_id, distribution_date);
