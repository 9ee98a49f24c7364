-- Scopes the activity log to a company. Company-scoped entries now carry the company;
-- global maintenance entries (background_task_run) keep NULL. Entries written before
-- this change have NULL as well.
ALTER TABLE audit_log ADD COLUMN company_id TEXT;

CREATE INDEX IF NOT EXISTS idx_audit_company ON audit_log(company_id);
