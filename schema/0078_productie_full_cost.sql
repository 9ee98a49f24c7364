-- Full costing of production orders: materials + direct labour + absorbed
-- overhead are capitalised in 345; unabsorbed fixed overhead is an expense
-- of the period.

ALTER TABLE productie_orders ADD COLUMN labour_cost TEXT NOT NULL DEFAULT '0';
ALTER TABLE productie_orders ADD COLUMN overhead_cost TEXT NOT NULL DEFAULT '0';
ALTER TABLE productie_orders ADD COLUMN overhead_fixed TEXT;
ALTER TABLE productie_orders ADD COLUMN overhead_variable TEXT;
-- normal capacity in units, for absorbing the fixed overhead
ALTER TABLE productie_orders ADD COLUMN normal_capacity_qty TEXT;
ALTER TABLE productie_orders ADD COLUMN overhead_absorbed TEXT NOT NULL DEFAULT '0';
ALTER TABLE productie_orders ADD COLUMN overhead_unabsorbed TEXT NOT NULL DEFAULT '0';
ALTER TABLE productie_orders ADD COLUMN full_cost TEXT NOT NULL DEFAULT '0';
ALTER TABLE productie_orders ADD COLUMN full_unit_cost TEXT NOT NULL DEFAULT '0';

-- Orders made before full costing were capitalised at material cost; their
-- full cost is that cost, and they are not posted again.
UPDATE productie_orders
SET full_cost = total_material_cost,
    full_unit_cost = unit_cost
WHERE full_cost = '0';
