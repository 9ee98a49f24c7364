-- Period in which the company applied the cash-accounting VAT regime, so that invoices
-- issued before it adopted the regime or after it left keep invoice-date exigibility.
-- Both dates are inclusive, YYYY-MM-DD.

-- First day of the regime; NULL = from the start of the company's history.
ALTER TABLE companies ADD COLUMN cash_vat_start TEXT;

-- Last day of the regime; NULL = still applied.
ALTER TABLE companies ADD COLUMN cash_vat_end TEXT;
