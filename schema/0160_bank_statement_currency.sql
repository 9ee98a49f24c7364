-- The currency of an imported statement as its file names it (the account's
-- currency, else the balances'); empty for statements imported before it
-- was kept. The screens show the balances in it.

ALTER TABLE bank_statements ADD COLUMN currency TEXT NOT NULL DEFAULT '';
