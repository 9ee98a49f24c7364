-- An import's invoices get their search rows in a short transaction of their
-- own, right after the one that writes the invoices: the write lock is then not
-- held for them (for 50,000 invoices some 180 ms and 7 MiB of the commit). The
-- first transaction names its batch here and the second clears it, so a batch
-- still named is one whose search rows the program did not get to write (it
-- stopped between the two): they are made when the books open, and until then
-- a search looks for its text in every invoice's number and notes, which finds
-- the same invoices as the search table does.
CREATE TABLE IF NOT EXISTS invoice_search_pending (
    batch_id TEXT PRIMARY KEY
) WITHOUT ROWID;
