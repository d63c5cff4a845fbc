-- Destinations that other rows still name are not deleted
-- (st_kestrova_insertdest20060518 refuses them): stations stand at one
-- (stat.dest), pricing zones hold them (area_dest.ename) and waybills are
-- sent to them (manifest.dest).  Codes compare without regard to case.
-- The waybills are the one large table: without this index the check would
-- read all of them.
CREATE INDEX manifest_dest_upper ON manifest (upper(dest));
