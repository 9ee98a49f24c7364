-- Employees of a company, the base of the payroll and of the D112 declaration.
-- Money is decimal text.
CREATE TABLE IF NOT EXISTS employees (
    id                 TEXT PRIMARY KEY NOT NULL,
    company_id         TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    cnp                TEXT NOT NULL,                  -- personal numeric code
    full_name          TEXT NOT NULL,
    gross_salary       TEXT NOT NULL DEFAULT '0',      -- monthly gross salary
    personal_deduction TEXT NOT NULL DEFAULT '0',      -- monthly basic personal deduction (ANAF table)
    employment_date    TEXT,                           -- YYYY-MM-DD of hiring
    active             INTEGER NOT NULL DEFAULT 1,     -- 1 = employed
    created_at         INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at         INTEGER NOT NULL DEFAULT (unixepoch())
);

CREATE INDEX IF NOT EXISTS idx_employees_company ON employees(company_id);
