-- The payroll posting credits 4373 with the employer's 0.85% contribution for leave
-- and benefits (debit 6458, credit 4373).

INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class)
SELECT lower(hex(randomblob(16))), c.id, '4373', 'Contribuția pentru concedii și indemnizații', 4
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '4373');
