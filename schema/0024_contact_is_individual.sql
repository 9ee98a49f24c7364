-- Private person (consumer) as buyer of a B2C e-invoice. Such a buyer has no fiscal
-- code: the invoice writer then identifies the buyer with thirteen zeros and BR-RO-016
-- no longer asks for one. 1 = private person; existing contacts count as companies.
ALTER TABLE contacts ADD COLUMN is_individual INTEGER NOT NULL DEFAULT 0;
