-- Job title and six-digit COR code for the employee register export.
-- Existing employees start empty and must be completed before that export.
ALTER TABLE employees ADD COLUMN functia TEXT NOT NULL DEFAULT '';
ALTER TABLE employees ADD COLUMN cod_cor TEXT NOT NULL DEFAULT '';
