-- Per-diem split of an expense report by calendar month, computed once at
-- creation so that approval reads it instead of computing it again. The
-- application keeps the parts summing to diurna_acordata (rounding on the
-- last month); the database does not enforce it.

-- domestic per-diem rate (lei per day) in force when the report was created
ALTER TABLE expense_reports ADD COLUMN diurna_interna TEXT;
-- JSON array of {period, nontax, excess}, one per month; NULL on older reports
ALTER TABLE expense_reports ADD COLUMN diurna_breakdown_json TEXT;
