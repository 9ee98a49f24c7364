-- Accounts needed by period closing (classes 6 and 7 into 121), by the income-tax
-- posting (691 and 698 against 4411 and 4418) and by the yearly transfer of 121 into
-- 117. Every existing company that lacks one of them gets it; new companies receive
-- them with the standard chart.

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '117', 'Rezultatul reportat', 1
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '117');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '4411', 'Impozitul pe profit', 4
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '4411');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '4418', 'Impozitul pe venit', 4
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '4418');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '691', 'Cheltuieli cu impozitul pe profit', 6
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '691');

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '698', 'Cheltuieli cu impozitul pe venit și cu alte impozite', 6
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '698');
