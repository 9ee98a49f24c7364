-- The received-invoice line a fixed asset was bought on: the purchase's line
-- booked on the asset's account is its acquisition, so the card books none of
-- its own. One card a line; cards of assets bought otherwise name none.
ALTER TABLE fixed_assets ADD COLUMN received_invoice_id TEXT;
ALTER TABLE fixed_assets ADD COLUMN received_line_position INTEGER;
CREATE UNIQUE INDEX idx_fixed_assets_received_line ON fixed_assets (company_id, received_invoice_id, received_line_position) WHERE received_invoice_id IS NOT NULL;
