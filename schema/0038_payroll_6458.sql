-- The payroll posting books the employer-borne CAS/CASS difference up to the minimum
-- base of part-time employees (Fiscal Code art. 146 (5^6)) on 6458.

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '6458', 'Alte cheltuieli privind asigurările și protecția socială', 6
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '6458');
