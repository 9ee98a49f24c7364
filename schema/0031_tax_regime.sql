-- Income-tax regime of the company: 'micro' (micro-enterprise income tax) or 'profit'
-- (profit tax), so that the turnover can be followed against the micro-enterprise
-- ceiling. Existing companies become micro-enterprises; the user changes it in the
-- company form.
ALTER TABLE companies ADD COLUMN tax_regime TEXT NOT NULL DEFAULT 'micro';
