-- Problem shipments are handled from several workstations (the entering,
-- the responsible and the centre station): version tells a handling save
-- that the row changed since the workstation read it.  The handler's user
-- id is kept beside dispose_name, as names are not unique.
ALTER TABLE mark ADD COLUMN version integer NOT NULL DEFAULT 0;
ALTER TABLE mark ADD COLUMN dispose_userid varchar(20);
-- The problem list of a period.
CREATE INDEX mark_isproblem_date ON mark (isproblem, "date");
