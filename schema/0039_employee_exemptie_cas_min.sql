-- Exception from the part-time minimum base of CAS/CASS (Fiscal Code art. 146 (5^7)).
-- '' = no exception (the minimum-wage top-up applies where due); otherwise
-- 'elev_student', 'ucenic', 'dizabilitate' or 'contracte_multiple'.
-- Pensioners are already marked by pensionar.
ALTER TABLE employees ADD COLUMN exceptie_cas_min TEXT NOT NULL DEFAULT '';
