-- VAT regime from 1 August 2025: standard 21%, one reduced rate 11%, and 9% kept only
-- as a transitional rate for housing until 31 July 2026.
-- The historical rates 19% and 5% stay active but move to the end of the picker: they
-- are still needed to correct older invoices.
-- Rows are addressed by their fixed ids, so running this again changes nothing.
UPDATE vat_rates SET sort_order = 0, label = 'Standard 21%' WHERE id = 'vat-21';
UPDATE vat_rates SET sort_order = 1, label = 'Redus 11%' WHERE id = 'vat-11';
UPDATE vat_rates SET sort_order = 2, label = 'Redus 9% (locuințe, până la 31.07.2026)' WHERE id = 'vat-9';
UPDATE vat_rates SET sort_order = 3, label = 'Cotă zero 0%' WHERE id = 'vat-0';
UPDATE vat_rates SET sort_order = 8, label = 'Standard 19% (istoric)' WHERE id = 'vat-19';
UPDATE vat_rates SET sort_order = 9, label = 'Redus 5% (istoric)' WHERE id = 'vat-5';
