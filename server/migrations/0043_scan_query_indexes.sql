-- Indexes of the scan-record queries, chosen from their plans on a
-- network-sized data set (kestrova-admin load-volume: 200 stations, a
-- million waybills, 6.6 million scans over a year).
--
-- A query of one kind of scan over a period without a station (a user who
-- may change the station emptied it; or narrowed by the operator only) read
-- every scan of the kind through pod_stat_ctrno_date and filtered the dates:
-- 135 ms for a day.  By kind and time it reads only the period.
CREATE INDEX IF NOT EXISTS pod_code_date ON pod (stat_code, "date");
-- The manifest scan monitor pairs the waybills of a period with the scans of
-- any kind from two days before to two days after it: a parallel scan of the
-- whole table (0.9 s for a day) without these.
CREATE INDEX IF NOT EXISTS pod_date ON pod ("date");
CREATE INDEX IF NOT EXISTS manifest_datem ON manifest (datem);
-- The whole-bag query by time lists one station's bags of one direction;
-- bagtobag_date alone reads every station's bags of the period (0.1 s for
-- a month).  Station codes compare without regard to case, as in pod.
CREATE INDEX IF NOT EXISTS bagtobag_code_loc_date ON bagtobag (stat_code, upper(loc_code), "date");
