-- D112 attributes of the employee (section asiguratA), emitted instead of fixed defaults.

-- Insured type, D112 nomenclature 5 (A_1).
ALTER TABLE employees ADD COLUMN tip_asigurat TEXT NOT NULL DEFAULT '1';
-- 1 = pensioner (A_2).
ALTER TABLE employees ADD COLUMN pensionar INTEGER NOT NULL DEFAULT 0;
-- Contract type, D112 nomenclature 12: 'N' full time, 'P1' to 'P7' part time (A_3).
ALTER TABLE employees ADD COLUMN tip_contract TEXT NOT NULL DEFAULT 'N';
-- Daily hours of the contract: 6, 7 or 8 (A_4).
ALTER TABLE employees ADD COLUMN ore_norma INTEGER NOT NULL DEFAULT 8;
