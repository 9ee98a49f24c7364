-- Beneficiary type: 'PF' natural person (Fiscal Code art. 97, D100 obligation 604) or
-- 'PJ' legal person (art. 43, obligation 150). It splits the dividend tax of D100 into
-- two obligations; legal persons are also left out of D205.
ALTER TABLE dividends ADD COLUMN beneficiary_type TEXT NOT NULL DEFAULT 'PF';
