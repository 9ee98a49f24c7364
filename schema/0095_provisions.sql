-- Provisions (class 15): created debit 6812 / credit 15x, reversed or used
-- debit 15x / credit 7812. Most are not deductible for profit tax; the flag
-- marks those that are.
CREATE TABLE IF NOT EXISTS provisions (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    account_15x TEXT NOT NULL,
    description TEXT NOT NULL,
    amount TEXT NOT NULL,
    probability TEXT,
    expected_settlement TEXT,
    deductible INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'active' CHECK(status IN ('active','reversed')),
    created_period TEXT NOT NULL,
    reversed_period TEXT,
    notes TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);

CREATE INDEX IF NOT EXISTS idx_provisions_company
    ON provisions(company_id);

-- Provision accounts and their expense and income counterparts for companies
-- created before they were part of the standard chart.
INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '1511', 'Provizioane pentru litigii', 1
FROM companies c
WHERE NOT EXISTS (
    SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.id AND a.account_code = '1511'
);

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '1512', 'Provizioane pentru garanții acordate clienților', 1
FROM companies c
WHERE NOT EXISTS (
    SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.id AND a.account_code = '1512'
);

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '1513', 'Provizioane pentru dezafectare imobilizări', 1
FROM companies c
WHERE NOT EXISTS (
    SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.id AND a.account_code = '1513'
);

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '1514', 'Provizioane pentru restructurare', 1
FROM companies c
WHERE NOT EXISTS (
    SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.id AND a.account_code = '1514'
);

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '1515', 'Provizioane pentru pensii și obligații similare', 1
FROM companies c
WHERE NOT EXISTS (
    SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.id AND a.account_code = '1515'
);

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '1518', 'Alte provizioane', 1
FROM companies c
WHERE NOT EXISTS (
    SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.id AND a.account_code = '1518'
);

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '6812', 'Cheltuieli de exploatare privind provizioanele', 6
FROM companies c
WHERE NOT EXISTS (
    SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.id AND a.account_code = '6812'
);

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '7812', 'Venituri din provizioane', 7
FROM companies c
WHERE NOT EXISTS (
    SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.id AND a.account_code = '7812'
);
