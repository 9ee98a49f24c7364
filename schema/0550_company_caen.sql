-- The company's main activity (CAEN code, four digits), proposed by every
-- declaration that asks for it. Empty until the user fills it in.
ALTER TABLE companies ADD COLUMN caen_code TEXT;
