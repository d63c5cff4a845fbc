-- The checked weights of the weighing scans: a shipping or arrival scan
-- that was weighed again carries the weight in pod.scale_weig. The
-- scan-weight monitor reads them under this name; kept as a view so that
-- they never differ from the scans (an edit or a removal of a scan shows at
-- once) and a station's weighings of a period come through pod's
-- (stat_code, upper(loc_code), "date") index.
CREATE OR REPLACE VIEW scale_weig AS
SELECT p.id, p."date", p.jobno, p.stat_code, p.loc_code, p.loc_name, p.pcs, p.ctrno, p.ctrname,
       p.scale_weig, p.operator, p.remark
  FROM pod p
 WHERE p.stat_code IN ('DF', 'AF') AND p.scale_weig IS NOT NULL;

-- The network flow counts the distinct stations and waybills of every scan
-- of a period: with both in the index it reads no table row (a day over the
-- network: 115 ms through pod_date, 43 ms so; a month: 0.9 s).
CREATE INDEX IF NOT EXISTS pod_date_loc_jobno ON pod ("date") INCLUDE (loc_code, jobno);

-- The return-slip monitor lists the waybills of a period that need a slip:
-- few of all, so a partial index finds them without reading the period's
-- other waybills (a week over every station: 67 ms through manifest_datem).
CREATE INDEX IF NOT EXISTS manifest_datem_return ON manifest (datem) WHERE mutliated;
