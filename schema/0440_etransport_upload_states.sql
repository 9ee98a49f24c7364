PRAGMA foreign_keys = OFF;

-- The e-Transport register follows every declaration from the moment its
-- upload is about to leave: a row is committed in UPLOAD_STARTED before the
-- request, so a time-out, a lost answer or a crash never loses what the
-- authority may hold, and the same declaration is not declared twice.
--   UPLOAD_STARTED  the request may be on its way
--   UNCONFIRMED     sent, answer unknown: settled against the authority's list
--   SUBMITTED       accepted with its UIT, processing not yet confirmed
--   VALID           the authority's status says "ok"
--   REJECTED        the authority's status says "nok" (errors kept)
-- submitted_at and expires_at are known only once the upload is accepted.
-- created_at is the moment the upload was marked (the program clock).
CREATE TABLE etransport_declarations_new (
    id                 TEXT PRIMARY KEY NOT NULL,
    company_id         TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    uit                TEXT,
    index_incarcare    TEXT NOT NULL DEFAULT '',
    cod_tip_operatiune TEXT NOT NULL DEFAULT '',
    partner_name       TEXT NOT NULL DEFAULT '',
    vehicle            TEXT NOT NULL DEFAULT '',
    test_mode          INTEGER NOT NULL DEFAULT 0,
    submitted_at       INTEGER,
    expires_at         INTEGER,
    created_at         INTEGER NOT NULL DEFAULT (unixepoch()),
    state              TEXT NOT NULL DEFAULT 'SUBMITTED'
                       CHECK (state IN ('UPLOAD_STARTED', 'UNCONFIRMED', 'SUBMITTED', 'VALID', 'REJECTED')),
    ref_declarant      TEXT NOT NULL DEFAULT '',
    xml_sha256         TEXT NOT NULL DEFAULT '',
    data_transport     TEXT NOT NULL DEFAULT '',
    anaf_errors        TEXT,
    status_checked_at  INTEGER
);

INSERT INTO etransport_declarations_new (id, company_id, uit, index_incarcare, cod_tip_operatiune, partner_name,
                                         vehicle, test_mode, submitted_at, expires_at, created_at, state)
SELECT id, company_id, uit, index_incarcare, cod_tip_operatiune, partner_name, vehicle, test_mode, submitted_at,
       expires_at, created_at, 'SUBMITTED'
FROM etransport_declarations;

DROP TABLE etransport_declarations;
ALTER TABLE etransport_declarations_new RENAME TO etransport_declarations;

-- The register's newest rows first; a row in flight sorts by its mark.
CREATE INDEX idx_etransport_decl_company ON etransport_declarations(company_id, COALESCE(submitted_at, created_at) DESC);
-- The open rows the status pass and the start-up step look for.
CREATE INDEX idx_etransport_decl_open ON etransport_declarations(company_id, state)
    WHERE state IN ('UPLOAD_STARTED', 'UNCONFIRMED', 'SUBMITTED');
-- One upload in flight per declaration and environment.
CREATE UNIQUE INDEX idx_etransport_decl_in_flight ON etransport_declarations(company_id, xml_sha256, test_mode)
    WHERE state IN ('UPLOAD_STARTED', 'UNCONFIRMED');

PRAGMA foreign_keys = ON;
