-- A statement is known by the account it belongs to, the days it covers and
-- its balances, whatever the file format it came in: the same statement given
-- as MT940 and as camt.053 is one statement, and lines of two accounts are
-- never the same lines. account_key is the IBAN in one form (blanks dropped,
-- upper case); statements of older versions take their chosen account's.
ALTER TABLE bank_statements ADD COLUMN account_key TEXT NOT NULL DEFAULT '';
ALTER TABLE bank_statements ADD COLUMN period_from TEXT NOT NULL DEFAULT '';
ALTER TABLE bank_statements ADD COLUMN period_to TEXT NOT NULL DEFAULT '';

UPDATE bank_statements
   SET account_key = COALESCE((SELECT upper(replace(a.iban, ' ', '')) FROM bank_accounts AS a
                                WHERE a.id = bank_statements.bank_account_id), '');

UPDATE bank_statements
   SET period_from = COALESCE((SELECT min(t.booking_date) FROM bank_transactions AS t
                                WHERE t.statement_id = bank_statements.id), statement_date),
       period_to = COALESCE((SELECT max(t.booking_date) FROM bank_transactions AS t
                              WHERE t.statement_id = bank_statements.id), statement_date);

CREATE INDEX idx_bank_stmt_account_period
    ON bank_statements(company_id, account_key, period_from, period_to);
