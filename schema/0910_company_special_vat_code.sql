-- A company not registered for VAT may hold a special VAT code for its
-- intra-Community acquisitions and services: it files the D301 and the D390
-- although it files no VAT return. 0 until the user says it holds one.
ALTER TABLE companies ADD COLUMN special_vat_code INTEGER NOT NULL DEFAULT 0;
