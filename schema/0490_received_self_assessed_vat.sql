-- The buyer's own VAT on a reverse-charge line of a received invoice (category
-- AE or K): the supplier states none, the buyer computes it at the rate in
-- force on the document's date (or a reduced rate the user chose) and keeps
-- it in the line's vat_rate and vat_amount. `self_assessed` marks such a line,
-- so that the supplier's stated VAT is compared without it.
ALTER TABLE received_invoice_vat_lines ADD COLUMN self_assessed INTEGER NOT NULL DEFAULT 0;
