-- The filing a month's lock was taken for while its declaration is being
-- exported: set while the export runs, cleared in the transaction that
-- records the filing. A lock still naming a filing that was never recorded
-- (the program stopped mid-export) is released at the next start.
ALTER TABLE period_locks ADD COLUMN held_for TEXT;
