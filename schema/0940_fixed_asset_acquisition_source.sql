-- Where a fixed asset came from, as its card says: 'factura' (its purchase, a
-- received invoice whose line is booked on the asset's account, brought it
-- into the books), 'furnizor' (bought outside the program: the card books it
-- against 404) or 'preluare' (brought in with the opening balances: against
-- 891). Rows written before it have none and keep the books they had.
ALTER TABLE fixed_assets ADD COLUMN acquisition_source TEXT;
