-- A purchase is booked by what it buys. A supplier may carry the expense
-- account its invoices usually go to (rent on 612, transport on 624), and a
-- received invoice's line may be matched to one of the company's products (its
-- type's expense account then books it) or given an account on the invoice's
-- page. Lines with none of them stay on 607, as before.
ALTER TABLE contacts ADD COLUMN default_expense_account TEXT;
ALTER TABLE received_invoice_lines ADD COLUMN product_id TEXT REFERENCES products(id) ON DELETE SET NULL;
ALTER TABLE received_invoice_lines ADD COLUMN expense_account TEXT;
