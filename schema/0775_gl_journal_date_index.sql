-- Each journal is written into every index of gl_journal, and the month's
-- generation writes twenty-three thousand of them under the one write lock.
-- The index on (company_id, transaction_date) adds nothing a read needs: the
-- index on (company_id, transaction_date, id) begins with the same two
-- columns, and the reads that took the narrow one (the journals of a date
-- range, the generation's stored journals of its range) take the wider one
-- with the same search (each query's plan, with and without it).
DROP INDEX IF EXISTS idx_gl_journal_company_date;
