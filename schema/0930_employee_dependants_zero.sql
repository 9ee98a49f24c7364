-- An employee stored without the number of persons in care has none: the
-- personal deduction of the income tax follows the legal table by the month's
-- gross with 0 dependants, as for every other employee. The count is never
-- left empty from now on.
UPDATE employees SET persoane_intretinere = 0 WHERE persoane_intretinere IS NULL;
