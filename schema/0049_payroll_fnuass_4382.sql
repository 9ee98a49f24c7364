-- Payroll postings use 4373 and 4382 (the FNUASS receivable). 4373 is offered again
-- for companies that still lack it; the guard leaves those that have it untouched.

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '4373', 'Contribuția pentru concedii și indemnizații', 4
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '4373');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '4382', 'Alte creanțe privind asigurările sociale', 4
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '4382');
