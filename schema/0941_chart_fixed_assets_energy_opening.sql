-- Accounts the program posts to that the seeded chart lacked: 2131 (the
-- fixed assets' own account, on their card and on a purchase line), 605
-- (energy and water bought) and 891 (the opening balances an asset brought
-- in is booked against). A company whose chart is already seeded gets them;
-- one without a chart receives them with the standard chart when it is seeded.
INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class, parent_code, active,
                               created_at, updated_at)
SELECT lower(hex(randomblob(16))), c.company_id, n.code, n.name, n.class, n.parent, 1,
       CAST(strftime('%s', 'now') AS INTEGER), CAST(strftime('%s', 'now') AS INTEGER)
FROM (SELECT DISTINCT company_id FROM chart_of_accounts) c
JOIN (SELECT '2131' AS code, 'Echipamente tehnologice (mașini, utilaje și instalații de lucru)' AS name, 2 AS class,
             '213' AS parent
      UNION ALL SELECT '605', 'Cheltuieli privind energia și apa', 6, NULL
      UNION ALL SELECT '891', 'Bilanț de deschidere', 8, NULL) n
WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.company_id AND a.account_code = n.code);
