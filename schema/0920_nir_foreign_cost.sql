-- A reception note of a foreign-currency invoice enters stock in lei at the
-- invoice's rate. The note keeps the currency and the rate its lei values were
-- made at, and each line its unit cost in the invoice's currency, so that a
-- change of the invoice's rate values the note again.
ALTER TABLE nir_documents ADD COLUMN currency TEXT;
ALTER TABLE nir_documents ADD COLUMN exchange_rate TEXT;
ALTER TABLE nir_lines ADD COLUMN unit_cost_currency TEXT;
