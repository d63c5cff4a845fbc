-- The waybills of a whole bag are the shipping and arrival scans the server
-- wrote for it when the bag was uploaded, which carry the bag number in c1:
-- the whole-bag scan query finds them by it.
CREATE INDEX pod_c1 ON pod (c1);
-- An index on an expression has no statistics until the table is analysed
-- again, and creating one does not start the automatic analysis: without
-- this the bagging query by bag number is planned as a scan of many rows.
ANALYZE pod;
