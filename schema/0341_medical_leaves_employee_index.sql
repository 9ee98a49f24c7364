-- The overlap check of a new medical leave certificate reads the employee's
-- certificates by their days, whatever their reporting month.
CREATE INDEX IF NOT EXISTS idx_medical_leaves_employee_days
    ON medical_leaves(company_id, employee_id, data_inceput);
