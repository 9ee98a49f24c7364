-- Taxable extra income of an employee in a month (the per-diem excess of an
-- approved expense report), added by the payroll and D112 to the CAS, CASS,
-- income-tax and CAM bases. The unique key keeps a report approved again
-- from counting twice.

CREATE TABLE IF NOT EXISTS payroll_extra_income (
    id                  TEXT PRIMARY KEY NOT NULL,
    company_id          TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    employee_id         TEXT NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
    -- YYYY-MM of the trip
    period              TEXT NOT NULL,
    kind                TEXT NOT NULL DEFAULT 'venit_asimilat',
    source              TEXT NOT NULL DEFAULT 'diurna_decont',
    -- the approved expense report
    source_ref          TEXT NOT NULL,
    -- lei, not negative
    amount              TEXT NOT NULL,
    flag_cas            INTEGER NOT NULL DEFAULT 1,
    flag_cass           INTEGER NOT NULL DEFAULT 1,
    flag_impozit        INTEGER NOT NULL DEFAULT 1,
    flag_cam            INTEGER NOT NULL DEFAULT 1,
    -- open: the next payroll run of the month takes it;
    -- needs_rectificativa: the month was locked, it goes into a corrective D112
    period_lock_status  TEXT NOT NULL DEFAULT 'open',
    created_at          INTEGER NOT NULL,
    updated_at          INTEGER NOT NULL,
    UNIQUE(company_id, source_ref, employee_id, period)
);

CREATE INDEX IF NOT EXISTS idx_payroll_extra_income_company_period
    ON payroll_extra_income(company_id, period);
CREATE INDEX IF NOT EXISTS idx_payroll_extra_income_employee
    ON payroll_extra_income(employee_id);

-- Account 4282 for companies created before this version (new companies
-- get it from the standard chart).
INSERT OR IGNORE INTO chart_of_accounts
    (id, company_id, account_code, account_name, parent_code, created_at, updated_at)
SELECT lower(hex(randomblob(16))), c.id, '4282',
       'Alte creanțe în legătură cu personalul', '428',
       unixepoch(), unixepoch()
FROM companies c
WHERE c.id NOT IN (SELECT company_id FROM chart_of_accounts WHERE account_code = '4282');
