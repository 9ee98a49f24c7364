-- The accountant's attestation that the employee qualifies for the untaxed amount of
-- the 2026 minimum wage (300 lei a month in the first half of 2026, 200 in the second,
-- free of income tax, CAS, CASS and CAM). The conditions cannot be derived from stored
-- data; the gross-salary ceiling is applied by the payroll computation. 1 = qualifies.
ALTER TABLE employees ADD COLUMN beneficiar_suma_netaxabila INTEGER NOT NULL DEFAULT 0;
