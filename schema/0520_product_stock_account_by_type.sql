-- A product's stock is booked on its type's account (raw materials 301,
-- consumables 302, finished products 345, goods 371, or the company's own
-- mapping of the type). Products used to be made on 371 whatever their type;
-- those that have no stock row yet take their type's account now. A product
-- whose stock rows are already booked keeps the account its books hold.
UPDATE products
SET stock_account = CASE
    WHEN EXISTS (SELECT 1 FROM account_mapping m
                 WHERE m.company_id = products.company_id AND m.product_type = products.product_type)
    THEN COALESCE((SELECT NULLIF(TRIM(m.stock_account), '') FROM account_mapping m
                   WHERE m.company_id = products.company_id AND m.product_type = products.product_type), '371')
    WHEN product_type = 'produs_finit' THEN '345'
    WHEN product_type = 'materie_prima' THEN '301'
    WHEN product_type = 'material_consumabil' THEN '302'
    ELSE '371'
  END
WHERE TRIM(COALESCE(stock_account, '371')) IN ('371', '')
  AND product_type IN ('marfa', 'produs_finit', 'materie_prima', 'material_consumabil')
  AND NOT EXISTS (SELECT 1 FROM stock_ledger s WHERE s.product_id = products.id);
