-- Revenue kind of an invoice line; it chooses the revenue account of the sales posting:
-- 'product' 701, 'service' 704, 'goods' 707 (the default, as before), 'reduction' 709
-- (commercial reductions granted, recorded with credit notes).
ALTER TABLE invoice_line_items ADD COLUMN revenue_kind TEXT NOT NULL DEFAULT 'goods';

-- Reductions now post to 709. Companies that already keep a chart of accounts get it
-- with a fixed id; a company without any chart gets nothing here (the standard chart
-- brings 709 when the chart is created).
INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class, active)
SELECT c.id || '-acc-709', c.id, '709', 'Reduceri comerciale acordate', 7, 1
FROM companies c
WHERE EXISTS (SELECT 1 FROM chart_of_accounts a WHERE a.company_id = c.id)
  AND NOT EXISTS (SELECT 1 FROM chart_of_accounts a
                  WHERE a.company_id = c.id AND a.account_code = '709');
