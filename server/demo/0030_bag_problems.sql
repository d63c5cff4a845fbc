-- The demo bags' contents and flights for the bag-problem window: the
-- Taipei waybills were bagged an hour before their bags left, the Taoyuan
-- ones into TPEBAG0001 and the Kaohsiung ones into TPEBAG0002, which goes
-- by air.
INSERT INTO pod (jobno, stat_code, stat_name, stat_date, stat_time, "date", loc_code, loc_name, pcs, bagno,
                 operator, visible, isserver)
SELECT m.jobno, 'BI', '裝袋', m.datem::date, '1730', localtimestamp(0) - interval '6 hours', 'TPE', '臺北中山站',
       m.pcs, CASE WHEN m.dest = 'TYN' THEN 'TPEBAG0001' ELSE 'TPEBAG0002' END, 'tpe01', false, true
FROM manifest m
WHERE m.jobno LIKE 'KTW3000%';

UPDATE bagtobag
   SET airno = 'CI101', air_date = to_char(localtimestamp(0) - interval '4 hours', 'YYYY/MM/DD HH24:MI:SS')
 WHERE bagno = 'TPEBAG0002' AND stat_code = 'DF';
