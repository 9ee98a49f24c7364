-- Depreciation register: one row per asset and depreciated month. The monthly run
-- writes it with an upsert on (company_id, asset_id, period) and posts debit 6811,
-- credit 281x. Amounts are decimal text; accumulated never exceeds the cost and
-- book_value is cost minus accumulated.
CREATE TABLE IF NOT EXISTS asset_depreciation (
    id           TEXT PRIMARY KEY NOT NULL,
    company_id   TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    asset_id     TEXT NOT NULL REFERENCES fixed_assets(id) ON DELETE CASCADE,
    period       TEXT NOT NULL,                     -- YYYY-MM
    amount       TEXT NOT NULL DEFAULT '0.00',      -- charge of the month
    accumulated  TEXT NOT NULL DEFAULT '0.00',      -- after this month
    book_value   TEXT NOT NULL DEFAULT '0.00',
    expense_acct TEXT NOT NULL DEFAULT '6811',
    amort_acct   TEXT NOT NULL DEFAULT '2813',
    created_at   INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE(company_id, asset_id, period)
);

CREATE INDEX IF NOT EXISTS idx_asset_deprec_company_period ON asset_depreciation(company_id, period);

-- Accounts used by the depreciation and disposal postings, for every existing company
-- that lacks them.
INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '6811', 'Cheltuieli de exploatare privind amortizarea imobilizărilor', 6
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '6811');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '2812', 'Amortizarea construcțiilor', 2
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '2812');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '2814', 'Amortizarea altor imobilizări corporale', 2
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '2814');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '6583', 'Cheltuieli privind activele cedate și alte operații de capital', 6
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '6583');
