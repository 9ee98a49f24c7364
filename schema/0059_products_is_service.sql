-- Service flag of the catalogue: 0 = stockable goods, 1 = service (not stocked).
ALTER TABLE products ADD COLUMN is_service INTEGER NOT NULL DEFAULT 0;
