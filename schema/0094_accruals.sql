-- Accrual schedules: amounts deferred to 471 (prepaid expenses) or 472
-- (deferred income) and recognised month by month into a 6xx or 7xx account.
CREATE TABLE IF NOT EXISTS accruals (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK(kind IN ('prepaid','deferred')),
    description TEXT NOT NULL,
    counter_acct TEXT NOT NULL,
    total_amount TEXT NOT NULL,
    start_period TEXT NOT NULL,
    months INTEGER NOT NULL CHECK(months > 0),
    notes TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);

CREATE INDEX IF NOT EXISTS idx_accruals_company
    ON accruals(company_id);

-- Existing companies need the deferral accounts before their first accrual.
INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '471', 'Cheltuieli înregistrate în avans', 4
FROM companies c
WHERE NOT EXISTS (
    SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.id AND a.account_code = '471'
);

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '472', 'Venituri înregistrate în avans', 4
FROM companies c
WHERE NOT EXISTS (
    SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.id AND a.account_code = '472'
);
