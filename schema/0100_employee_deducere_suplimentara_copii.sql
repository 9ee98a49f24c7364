-- Additional child deduction as a monthly amount in lei (100 per eligible
-- child), kept apart from personal_deduction because the income cap of the
-- basic deduction must not remove it. '0' keeps the earlier payroll results
-- until the accountant fills it in.
ALTER TABLE employees ADD COLUMN deducere_suplimentara_copii TEXT NOT NULL DEFAULT '0';
