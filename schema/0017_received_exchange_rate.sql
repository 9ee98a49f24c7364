-- Exchange rate to RON of a foreign-currency received invoice; NULL for RON,
-- like the rate of issued invoices.
ALTER TABLE received_invoices ADD COLUMN exchange_rate REAL;
