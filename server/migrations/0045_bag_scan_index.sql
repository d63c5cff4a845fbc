-- The waybills of a whole bag are the shipping and arrival scans the server
-- wrote for it when the bag was uploaded, which carry the bag number in c1:
-- the whole-bag scan query finds them by it.
CREATE INDEX pod_c1 ON pod (c1);
