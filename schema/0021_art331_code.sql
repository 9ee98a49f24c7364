-- Category of goods under the domestic reverse-charge regime (Fiscal Code art. 331),
-- which D394 reports as the product code. Optional and not backfilled: where it is
-- absent the D394 writer falls back to code 22.
ALTER TABLE products ADD COLUMN art331_code TEXT;

-- The line keeps its own copy, taken from the product when the line is created, so a
-- later change in the catalogue does not rewrite issued invoices (no foreign key).
ALTER TABLE invoice_line_items ADD COLUMN art331_code TEXT;
