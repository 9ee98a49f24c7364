-- The size of a received invoice's XML file when it was found larger than the
-- reader accepts. Such a file is never read into memory; the mark keeps the
-- VAT re-reading from opening it again on every run.
ALTER TABLE received_invoices ADD COLUMN xml_oversize_bytes INTEGER;
