-- Fingerprints of the retained invoice files, written with each file, so that an
-- integrity check can tell a missing file from a changed one. NULL = not fingerprinted
-- (older rows). Hashes are SHA-256 as hexadecimal text, sizes in bytes.
ALTER TABLE invoices ADD COLUMN xml_sha256 TEXT;
ALTER TABLE invoices ADD COLUMN xml_size INTEGER;
ALTER TABLE invoices ADD COLUMN pdf_sha256 TEXT;
ALTER TABLE invoices ADD COLUMN pdf_size INTEGER;
