-- Foreign-currency amount of entries on the currency treasury accounts, for
-- their month-end revaluation and the currency amounts of the SAF-T ledger.
-- NULL in both columns means an entry in RON.
ALTER TABLE gl_entry ADD COLUMN amount_fx_foreign TEXT;
ALTER TABLE gl_entry ADD COLUMN currency_code TEXT;

-- Only the few currency entries are indexed.
CREATE INDEX IF NOT EXISTS idx_gl_entry_currency
    ON gl_entry(currency_code) WHERE currency_code IS NOT NULL;
