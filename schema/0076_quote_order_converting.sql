-- Latch set while a quote or order is being converted into an invoice
-- (0 idle, 1 converting); the status column and its CHECK list are not
-- used for that.

ALTER TABLE quotes ADD COLUMN converting INTEGER NOT NULL DEFAULT 0;
ALTER TABLE orders ADD COLUMN converting INTEGER NOT NULL DEFAULT 0;
