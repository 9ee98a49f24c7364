-- The catalogue product an issued invoice line sells, when it was picked from the
-- catalogue: a stocked article's line leaves the stock through the invoice.
ALTER TABLE invoice_line_items ADD COLUMN product_id TEXT;
