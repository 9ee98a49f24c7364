-- Two certificate fields that D112 section asiguratD requires. The defaults keep
-- older rows valid.

-- Place of prescription, D112 nomenclature 8 (D_10): 1 family doctor, 2 hospital,
-- 3 outpatient clinic, 4 health-insurance house.
ALTER TABLE medical_leaves ADD COLUMN loc_prescriere INTEGER NOT NULL DEFAULT 1;
-- Diagnostic code (D_23), at most 3 characters; 'RM' = maternal risk (benefit code 15).
ALTER TABLE medical_leaves ADD COLUMN cod_boala TEXT NOT NULL DEFAULT 'RM';
