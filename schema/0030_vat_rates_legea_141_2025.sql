-- Law 141/2025, in force from 1 August 2025: 19% and 5% are abolished for new
-- operations and leave the picker. Their rows stay (sort orders 8 and 9 unchanged),
-- because credit notes copy the rate of the invoice they reverse, older invoices must
-- still resolve and the list of valid rates must still accept them.
UPDATE vat_rates SET active = 0, label = 'Standard 19% (abrogat 01.08.2025)' WHERE id = 'vat-19';
UPDATE vat_rates SET active = 0, label = 'Redus 5% (abrogat 01.08.2025)' WHERE id = 'vat-5';

-- The rates in force keep their active flag; order and labels are stated again.
-- 9% stays active with its transitional label.
UPDATE vat_rates SET label = 'Standard 21%', sort_order = 0 WHERE id = 'vat-21';
UPDATE vat_rates SET label = 'Redus 11%', sort_order = 1 WHERE id = 'vat-11';
UPDATE vat_rates SET label = 'Redus 9% (locuințe, până la 31.07.2026)', sort_order = 2 WHERE id = 'vat-9';
UPDATE vat_rates SET label = 'Cotă zero 0%', sort_order = 3 WHERE id = 'vat-0';
