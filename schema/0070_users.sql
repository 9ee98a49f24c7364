-- User accounts of the multi-user sign-in; global, not tied to a company.

CREATE TABLE IF NOT EXISTS users (
    id               TEXT PRIMARY KEY,
    username         TEXT NOT NULL UNIQUE,
    -- PHC string
    password_hash    TEXT NOT NULL,
    role             TEXT NOT NULL CHECK(role IN ('admin','contabil','operator','viewer')),
    is_active        INTEGER NOT NULL DEFAULT 1,
    failed_attempts  INTEGER NOT NULL DEFAULT 0,
    -- NULL = not locked
    locked_until     INTEGER,
    created_at       INTEGER NOT NULL,
    -- NULL until the first successful sign-in
    last_login       INTEGER
);
