-- The exchange rate of an invoice draft that the user confirmed when asked
-- about it (a rate a few percent off the BNR rate of its day), with the
-- currency and day it was confirmed for: the draft is not asked about again,
-- at a save or when it leaves the draft, while it holds the same three. The
-- row goes with its draft.
CREATE TABLE IF NOT EXISTS invoice_rate_confirmations (
    invoice_id TEXT NOT NULL PRIMARY KEY REFERENCES invoices(id) ON DELETE CASCADE,
    currency TEXT NOT NULL,
    rate_day TEXT NOT NULL,
    rate TEXT NOT NULL,
    confirmed_at INTEGER NOT NULL
);
