-- Monthly timesheet of an employee; one per company, employee and month.
CREATE TABLE IF NOT EXISTS pontaje (
    id TEXT NOT NULL PRIMARY KEY,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    employee_id TEXT NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
    period TEXT NOT NULL,
    worked_days INTEGER NOT NULL DEFAULT 0,
    overtime_hours TEXT NOT NULL DEFAULT '0',
    night_hours TEXT NOT NULL DEFAULT '0',
    absence_days INTEGER NOT NULL DEFAULT 0,
    leave_days INTEGER NOT NULL DEFAULT 0,
    notes TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    UNIQUE(company_id, employee_id, period)
);

CREATE INDEX IF NOT EXISTS idx_pontaje_company_period
    ON pontaje(company_id, period);
