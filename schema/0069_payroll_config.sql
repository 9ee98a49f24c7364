-- Per-company payroll configuration: overrides of the payroll accounts and
-- the per-diem amounts. NULL means the built-in default noted per column.

CREATE TABLE IF NOT EXISTS payroll_config (
    id                         TEXT NOT NULL PRIMARY KEY,
    company_id                 TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    cont_cheltuieli_salarii    TEXT,  -- 641
    cont_salarii_datorate      TEXT,  -- 421
    cont_cas                   TEXT,  -- 4315
    cont_cass                  TEXT,  -- 4316
    cont_impozit               TEXT,  -- 444
    cont_cheltuieli_cam        TEXT,  -- 646
    cont_cam                   TEXT,  -- 436
    cont_concedii              TEXT,  -- 4373
    cont_cheltuieli_concedii   TEXT,  -- 6458
    cont_net_casa              TEXT,  -- 5311
    cont_net_banca             TEXT,  -- 5121
    diurna_interna             TEXT,  -- 23.00 lei per day
    diurna_plafon_neimpozabil  TEXT,  -- 57.50 lei per day (2.5 x diurna_interna)
    diurna_cazare              TEXT,  -- 265.00 lei per night
    updated_at                 INTEGER NOT NULL,
    UNIQUE(company_id)
);
