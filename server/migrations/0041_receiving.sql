-- The receiving checks and the receiving delete find a waybill's scans by
-- its number without regard to case.
CREATE INDEX pod_jobno_upper ON pod (upper(jobno));

-- The receiving delete writes its deletes to the operation log.
INSERT INTO sysname (name) VALUES ('收件入庫刪除') ON CONFLICT DO NOTHING;

-- The receiving delete's search by time finds one operator's waybills of a
-- period.
CREATE INDEX manifest_operator_datem ON manifest (upper(operator), datem);
