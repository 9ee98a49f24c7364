-- Payment means of an invoice as a UNCL 4461 code: 30 credit transfer,
-- 10 cash, 48 card, 42 payment to a bank account, 58 SEPA credit transfer.
-- Existing invoices were all paid by transfer.
ALTER TABLE invoices ADD COLUMN payment_means_code TEXT NOT NULL DEFAULT '30';
