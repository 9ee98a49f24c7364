-- The archive check reads, for a company, each received invoice's file path,
-- its fingerprint, the PDF's path and the issue date. Through the (company,
-- issue date) index each row cost a visit to the received invoice's own wide
-- row (50,000 received invoices: 60-100 ms of the check, more than looking
-- at every file on four threads). An index of those columns answers it alone
-- (30-40 ms; 13 MB for 50,000 rows).
CREATE INDEX IF NOT EXISTS idx_received_document_files
    ON received_invoices(company_id, xml_path, xml_sha256, xml_size, pdf_path, issue_date);
