-- Duplicate removal takes a repeated scan out of fee settlement (visible)
-- and puts it back.  Who did so last, and when, is kept in columns of its
-- own: dest and bagno carry the collect amounts and bag numbers other
-- windows read, and are never overwritten for it.  Every move is also in
-- pod_audit.
ALTER TABLE pod ADD COLUMN cleared_at timestamp;
ALTER TABLE pod ADD COLUMN cleared_by varchar(20);

ALTER TABLE pod_audit DROP CONSTRAINT pod_audit_action_check;
ALTER TABLE pod_audit ADD CONSTRAINT pod_audit_action_check
    CHECK (action IN ('update', 'delete', 'clear', 'undo'));
