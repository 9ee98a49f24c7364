-- A partner's postal code, kept apart from the street: the register of the EU
-- (VIES) answers it inside the address, and the invoice writes it in its own field.
ALTER TABLE contacts ADD COLUMN postal_code TEXT;
