-- An invoice made from a delivery note: its revenue was recognised when the
-- note was issued (418 / 4428), so its posting only reclassifies.
ALTER TABLE invoices ADD COLUMN aviz_id TEXT REFERENCES avize(id);

CREATE INDEX IF NOT EXISTS idx_invoices_aviz_id
    ON invoices(aviz_id);
