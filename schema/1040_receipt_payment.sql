-- A cash receipt issued for an invoice records the invoice's cash payment:
-- the receipt keeps the id of that payment, so the payment is recorded once
-- (a payment typed for the same cash is taken over, not doubled) and leaves
-- with the receipt when the receipt is deleted. NULL for a receipt without an
-- invoice, and for the receipts issued before.
ALTER TABLE receipts ADD COLUMN payment_id TEXT;
CREATE INDEX IF NOT EXISTS idx_receipts_payment ON receipts(company_id, payment_id) WHERE payment_id IS NOT NULL;
