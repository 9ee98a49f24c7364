-- Cash-accounting VAT regime (TVA la încasare, Fiscal Code art. 282 (3) to (8)): VAT
-- becomes due on collection instead of on the invoice date. Opt-in.

-- 1 = the company applies the regime.
ALTER TABLE companies ADD COLUMN cash_vat INTEGER NOT NULL DEFAULT 0;

-- 1 = this supplier applies the regime (as ANAF's register shows); that defers the
-- buyer's deduction even when the buyer does not apply the regime itself.
ALTER TABLE contacts ADD COLUMN cash_vat INTEGER NOT NULL DEFAULT 0;
