-- Intra-EU acquisitions (VAT category K) are split into goods and services for D300:
-- goods go to rows 5 and 18, services to rows 7 and 20. Only the D300 mapping reads
-- this; everything else still treats category K as reverse charge.
-- Values: 'goods' or 'services'. Existing received invoices become goods.
ALTER TABLE received_invoices ADD COLUMN intra_eu_kind TEXT NOT NULL DEFAULT 'goods';
