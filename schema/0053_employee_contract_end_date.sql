-- End of the employee's contract (YYYY-MM-DD), to prorate the part-time minimum base of
-- CAS/CASS in the month the contract ends (D112 A_13P). NULL = the contract covers the
-- whole month.
ALTER TABLE employees ADD COLUMN contract_end_date TEXT;
