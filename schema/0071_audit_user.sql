-- Who acted, for audit entries written by a signed-in user; older rows stay
-- NULL. No delete trigger: the clean-up deletes rows once archived.

ALTER TABLE audit_log ADD COLUMN user_id TEXT;
ALTER TABLE audit_log ADD COLUMN user_label TEXT;
