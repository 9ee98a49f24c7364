-- A receipt keeps its exact value: quantity times the unit cost as given,
-- rounded to two decimals, which the two-decimal unit cost alone may miss
-- (10 x 12.345 is 123.45, 10 x 12.34 is 123.40). NULL: the quantity times the
-- stored unit cost.
ALTER TABLE stock_ledger ADD COLUMN stated_value TEXT;
