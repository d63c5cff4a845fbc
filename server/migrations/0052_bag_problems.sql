-- Bag problems: a problem record ("BP") for every waybill of a whole bag,
-- written by st_kestrova_bagproblem20060322.  A waybill holds one record of
-- the same reason for the same bag: a repeat, or two workstations writing
-- the same bag at once, meet here and the second writes nothing.
CREATE UNIQUE INDEX IF NOT EXISTS pod_bag_problem
    ON pod (upper(jobno), upper(bagno), upper(stat_name)) WHERE stat_code = 'BP';

-- The bag-problem window lists the bags of a period of flights: departure
-- times are few (only bags that go by air carry one), and without this the
-- list read every whole-bag record (0.5 s on the network-sized set).
CREATE INDEX IF NOT EXISTS bagtobag_air_date ON bagtobag (air_date) WHERE air_date IS NOT NULL;

-- The bag monitor lists the bags of one direction shipped to, or arrived
-- from, one station in a period: by that station only bagtobag_date was
-- there, which reads every station's bags of the period.
CREATE INDEX IF NOT EXISTS bagtobag_code_ctr_date ON bagtobag (stat_code, upper(ctrno), "date");
