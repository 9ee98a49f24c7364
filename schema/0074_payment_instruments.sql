-- Register of cheques (CEC) and promissory notes (BO). A cheque is payable
-- at sight and has no due date; a promissory note always has one.

CREATE TABLE payment_instruments (
    id                 TEXT PRIMARY KEY NOT NULL,
    company_id         TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    kind               TEXT NOT NULL CHECK(kind IN ('CEC', 'BO')),
    direction          TEXT NOT NULL CHECK(direction IN ('received', 'issued')),
    -- by value
    partner_id         TEXT,
    partner_cui        TEXT,
    number             TEXT,
    amount             TEXT NOT NULL,
    currency           TEXT NOT NULL DEFAULT 'RON',
    issue_date         TEXT NOT NULL,
    scadenta           TEXT,
    status             TEXT NOT NULL DEFAULT 'registered' CHECK(status IN ('registered', 'deposited', 'discounted', 'collected', 'paid', 'dishonored')),
    -- only for a received note discounted at the bank (5114)
    discount_amount    TEXT,
    commission_amount  TEXT,
    notes              TEXT,
    created_at         INTEGER NOT NULL,
    updated_at         INTEGER NOT NULL,
    CHECK((kind = 'CEC' AND scadenta IS NULL) OR (kind = 'BO' AND scadenta IS NOT NULL))
);

CREATE INDEX idx_pi_company ON payment_instruments(company_id);
CREATE INDEX idx_pi_partner_cui ON payment_instruments(company_id, partner_cui);
CREATE INDEX idx_pi_status ON payment_instruments(company_id, status);

-- Accounts the cheque and promissory-note postings need, for companies
-- created before this version (new companies get them from the standard chart).
INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '5112', 'Cecuri de încasat', 5
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '5112');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '5113', 'Efecte de încasat', 5
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '5113');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '5114', 'Efecte remise spre scontare', 5
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '5114');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '413', 'Efecte de primit de la clienți', 4
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '413');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '403', 'Efecte de plătit', 4
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '403');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '405', 'Efecte de plătit pentru imobilizări', 4
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '405');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '667', 'Cheltuieli privind sconturile acordate', 6
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '667');
