-- Medical-leave certificates: source of D112 section asiguratD (one per certificate),
-- of the employer and FNUASS totals of asiguratB3 (B3_12 = sum of D_20, B3_13 = sum of
-- D_21) and of the FNUASS recovery of angajatorC2. Sums are decimal text, days whole
-- numbers, dates YYYY-MM-DD.
CREATE TABLE IF NOT EXISTS medical_leaves (
    id               TEXT PRIMARY KEY NOT NULL,
    company_id       TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    employee_id      TEXT NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
    period_ym        TEXT NOT NULL,                   -- reporting month, YYYY-MM
    serie            TEXT NOT NULL DEFAULT '',        -- D_1
    numar            TEXT NOT NULL DEFAULT '',        -- D_2
    cod_indemnizatie TEXT NOT NULL DEFAULT '01',      -- D_9, nomenclature 9
    data_acordare    TEXT NOT NULL DEFAULT '',        -- D_5
    data_inceput     TEXT NOT NULL DEFAULT '',        -- D_6
    data_sfarsit     TEXT NOT NULL DEFAULT '',        -- D_7
    zile_angajator   INTEGER NOT NULL DEFAULT 0,      -- D_14
    zile_fnuass      INTEGER NOT NULL DEFAULT 0,      -- D_15
    baza_calcul      TEXT NOT NULL DEFAULT '0.00',    -- D_17, income of the last six months
    zile_baza        INTEGER NOT NULL DEFAULT 0,      -- D_18
    suma_angajator   TEXT NOT NULL DEFAULT '0.00',    -- D_20
    suma_fnuass      TEXT NOT NULL DEFAULT '0.00',    -- D_21
    procent          INTEGER NOT NULL DEFAULT 75,     -- D_28: 75, 65 or 55
    created_at       INTEGER NOT NULL DEFAULT (unixepoch())
);

CREATE INDEX IF NOT EXISTS idx_medical_leaves_period ON medical_leaves(company_id, period_ym);
