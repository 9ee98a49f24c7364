-- The day an expense report was approved, the date of its ledger note: the
-- VAT return counts the deductible VAT of its receipts in that day's period.
-- Reports approved before take the date of the note they were posted with.
ALTER TABLE expense_reports ADD COLUMN approved_on TEXT;
UPDATE expense_reports SET approved_on = (SELECT j.transaction_date FROM gl_journal j WHERE j.source_type = 'EXPENSE_REPORT' AND j.source_id = expense_reports.id LIMIT 1) WHERE status = 'approved';
