-- Persons in an employee's care (0 to 4, 4 standing for four or more): the
-- personal deduction then follows the month's gross by the legal table, as
-- the law has it from 2026. NULL keeps the stored monthly amount.
ALTER TABLE employees ADD COLUMN persoane_intretinere INTEGER;
