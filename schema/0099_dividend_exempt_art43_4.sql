-- Dividends to a Romanian legal person holding at least 10% for at least one
-- year are exempt; the user attests the condition with this flag, and then
-- rate and tax are 0 and the distribution stays out of the D100 obligation.
ALTER TABLE dividends ADD COLUMN exempt_art43_4 INTEGER NOT NULL DEFAULT 0;
