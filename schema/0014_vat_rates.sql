-- Global catalogue of the VAT rates offered by the invoice editor, the same
-- for every company, ordered by sort_order. Seeded with the standard
-- Romanian rates; fixed ids keep a repeated run from adding anything.
CREATE TABLE IF NOT EXISTS vat_rates (
    id TEXT PRIMARY KEY,
    rate TEXT NOT NULL,
    label TEXT NOT NULL,
    active INTEGER NOT NULL DEFAULT 1,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL DEFAULT (unixepoch())
);

INSERT OR IGNORE INTO vat_rates (id, rate, label, active, sort_order) VALUES ('vat-19', '19', 'Standard 19%', 1, 0);
INSERT OR IGNORE INTO vat_rates (id, rate, label, active, sort_order) VALUES ('vat-21', '21', 'Standard 21%', 1, 1);
INSERT OR IGNORE INTO vat_rates (id, rate, label, active, sort_order) VALUES ('vat-9', '9', 'Redus 9%', 1, 2);
INSERT OR IGNORE INTO vat_rates (id, rate, label, active, sort_order) VALUES ('vat-11', '11', 'Redus 11%', 1, 3);
INSERT OR IGNORE INTO vat_rates (id, rate, label, active, sort_order) VALUES ('vat-5', '5', 'Redus 5%', 1, 4);
INSERT OR IGNORE INTO vat_rates (id, rate, label, active, sort_order) VALUES ('vat-0', '0', 'Cotă zero 0%', 1, 5);
