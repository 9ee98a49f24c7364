-- Month-end revaluation of the open foreign-currency balance of invoices,
-- one row per invoice and month. Re-running a month replaces its rows
-- through the unique key.

CREATE TABLE IF NOT EXISTS fx_revaluation (
    id                   TEXT NOT NULL PRIMARY KEY,
    company_id           TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    -- YYYY-MM
    period               TEXT NOT NULL,
    -- issued or received invoice, by value
    invoice_id           TEXT NOT NULL,
    -- ISSUED revalues the receivable (4111), RECEIVED the payable (401)
    invoice_kind         TEXT NOT NULL CHECK (invoice_kind IN ('ISSUED','RECEIVED')),
    currency             TEXT NOT NULL,
    foreign_outstanding  TEXT NOT NULL,
    month_end_rate       TEXT NOT NULL,
    -- previous month_end_rate, or the booking rate on the first revaluation
    prior_rate           TEXT NOT NULL,
    revalued_lei         TEXT NOT NULL,
    prior_lei            TEXT NOT NULL,
    -- revalued_lei - prior_lei, signed
    diff_lei             TEXT NOT NULL,
    created_at           INTEGER NOT NULL DEFAULT (strftime('%s','now')),
    UNIQUE(company_id, period, invoice_id, invoice_kind)
);

CREATE INDEX IF NOT EXISTS fx_reval_company_period ON fx_revaluation(company_id, period);
