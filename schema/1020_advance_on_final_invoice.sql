-- An advance chosen on a final invoice while that invoice is still a draft is
-- stated on it: its e-invoice carries the reversed advance as a negative line
-- naming the advance invoice, and its totals are net of it. A settlement made
-- after validation (on_invoice 0) reaches the books alone, the invoice already
-- sent never saying it. The reversal journal is the same for both.
ALTER TABLE advance_invoice_settlements ADD COLUMN on_invoice INTEGER NOT NULL DEFAULT 0;
