-- The archive check reads, for a company, each issued invoice's file paths,
-- their fingerprints and the issue date. Through the (company, issue date)
-- index each row named cost a visit to the invoice's own wide row, and every
-- invoice was visited to learn it names no file (100,000 invoices: 0.21-0.24 s
-- in sqlite3 when none names one, 0.45-0.55 s when each does). An index of
-- those columns, holding only the rows that name a file, answers it alone
-- (6 ms and 0.15-0.21 s).
CREATE INDEX IF NOT EXISTS idx_invoices_document_files
    ON invoices(company_id, xml_path, xml_sha256, xml_size, pdf_path, pdf_sha256, pdf_size, issue_date)
    WHERE xml_path IS NOT NULL OR pdf_path IS NOT NULL;
