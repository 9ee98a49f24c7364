-- The fingerprint of a received invoice's XML as the intake wrote it (SHA-256
-- in hex, size in bytes), so the archive check tells a damaged file from an
-- intact one. Rows taken in before this stay without one.
ALTER TABLE received_invoices ADD COLUMN xml_sha256 TEXT;
ALTER TABLE received_invoices ADD COLUMN xml_size INTEGER;
