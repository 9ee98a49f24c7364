-- Every index is written with each row: an import of fifty thousand invoices
-- or partners writes each of them under the one write lock. These four add
-- nothing a read needs (each query's plan, with and without them): the reads
-- of the invoices by company and status are answered as well by the index of
-- the ageing, which starts with both; every read of the invoices by day names
-- the company, and an index of the company's days answers it; the reads of the
-- partners by company are answered by the index of their names, which starts
-- with it; no read looks a fiscal code up across the companies.
DROP INDEX IF EXISTS idx_invoices_company_status;
DROP INDEX IF EXISTS idx_invoices_issue_date;
DROP INDEX IF EXISTS idx_contacts_company;
DROP INDEX IF EXISTS idx_contacts_cui;
