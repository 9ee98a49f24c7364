-- Partner bank details and payment term (in days).
ALTER TABLE contacts ADD COLUMN iban TEXT;
ALTER TABLE contacts ADD COLUMN bank_name TEXT;
ALTER TABLE contacts ADD COLUMN swift TEXT;             -- SWIFT/BIC
ALTER TABLE contacts ADD COLUMN payment_term_days INTEGER;
