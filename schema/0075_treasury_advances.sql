-- Treasury advances to employees (542) and the expense reports (deconturi)
-- that settle them, with the per-diem split into untaxed and taxable parts.

CREATE TABLE IF NOT EXISTS treasury_advances (
    id            TEXT NOT NULL PRIMARY KEY,
    company_id    TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    -- by value
    employee_id   TEXT,
    amount        TEXT NOT NULL,
    currency      TEXT NOT NULL DEFAULT 'RON',
    granted_date  TEXT NOT NULL,
    method        TEXT NOT NULL DEFAULT 'cash' CHECK(method IN ('cash','bank')),
    status        TEXT NOT NULL DEFAULT 'granted' CHECK(status IN ('granted','settled','returned')),
    notes         TEXT,
    created_at    INTEGER NOT NULL,
    updated_at    INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS expense_reports (
    id                   TEXT NOT NULL PRIMARY KEY,
    company_id           TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    advance_id           TEXT REFERENCES treasury_advances(id),
    -- by value
    employee_id          TEXT,
    delegation_from      TEXT,
    delegation_to        TEXT,
    destination          TEXT,
    days                 INTEGER,
    diurna_acordata      TEXT,
    diurna_neimpozabila  TEXT,
    -- reported to the payroll, not posted to the ledger
    diurna_impozabila    TEXT,
    -- gross salary for the second per-diem ceiling
    salariu_baza         TEXT,
    report_date          TEXT NOT NULL,
    status               TEXT NOT NULL DEFAULT 'draft' CHECK(status IN ('draft','approved')),
    notes                TEXT,
    created_at           INTEGER NOT NULL,
    updated_at           INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS expense_lines (
    id            TEXT NOT NULL PRIMARY KEY,
    report_id     TEXT NOT NULL REFERENCES expense_reports(id) ON DELETE CASCADE,
    category      TEXT NOT NULL CHECK(category IN ('diurna','transport','cazare','combustibil','alte')),
    description   TEXT,
    -- net of VAT
    amount        TEXT NOT NULL,
    -- deductible VAT, posted to 4426
    vat_amount    TEXT,
    -- 625, 624, 6022 or 628
    account_code  TEXT NOT NULL
);

-- Accounts the advance and expense-report postings need, for companies
-- created before this version (new companies get them from the standard chart).
INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '542', 'Avansuri de trezorerie', 5
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '542');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '6022', 'Cheltuieli privind combustibilii', 6
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '6022');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '425', 'Avansuri acordate personalului', 4
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '425');
