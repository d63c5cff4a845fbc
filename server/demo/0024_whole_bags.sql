-- Whole bags on the Taiwan network, dated like the day of parcels: the
-- Taoyuan parcels left Taipei in one bag that reached the Taoyuan hub; a
-- bag for Kaohsiung left Taipei and has not been received yet, so the bag
-- monitor has one bag shipped and not arrived.
INSERT INTO bagtobag (bagno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", weig, pcs, airno, air_date,
                      operator)
SELECT b.bagno, b.stat_code, b.loc_code, b.loc_name, b.ctrno, b.ctrname, localtimestamp(0) - b.ago, b.weig,
       (SELECT count(*) FROM manifest m WHERE m.jobno LIKE 'KTW3000%' AND m.dest = b.dest), NULL, NULL, b.operator
FROM (VALUES
    ('TPEBAG0001', 'DF', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', interval '5 hours', 18.40, 'TYN', 'tpe01'),
    ('TPEBAG0001', 'AF', 'TYN', '桃園分撥中心', 'TPE', '臺北中山站', interval '3 hours', NULL, 'TYN', 'tpe01'),
    ('TPEBAG0002', 'DF', 'TPE', '臺北中山站', 'KHH', '高雄前鎮站', interval '5 hours', 42.75, 'KHH', 'tpe01')
) AS b(bagno, stat_code, loc_code, loc_name, ctrno, ctrname, ago, weig, dest, operator);
