-- Bag problems: a problem record ("BP") for every waybill of a whole bag,
-- written by st_kestrova_bagproblem20060322.  A waybill holds one record of
-- the same reason for the same bag: a repeat, or two workstations writing
-- the same bag at once, meet here and the second writes nothing.
CREATE UNIQUE INDEX IF NOT EXISTS pod_bag_problem
    ON pod (upper(jobno), upper(bagno), upper(stat_name)) WHERE stat_code = 'BP';
