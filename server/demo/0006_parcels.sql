-- A day of parcels on the Taiwan network, dated relative to the moment the
-- demo is loaded so that the scan lists' default range (yesterday to now)
-- finds them: waybills picked up in Taipei by two couriers, shipped from
-- Taipei to the Taoyuan hub and to Kaohsiung, arrived in Kaohsiung and given
-- to its couriers, with one child-piece scan that the lists leave out.

INSERT INTO manifest (jobno, mani_id, bagno, loc_code, operator, "date", datem, clno, shipp, sdname, sdtel,
                      custno, shipp1, ctrno, consin, cnaddr, consinee, tel, unifyno, hub, dest, enaddr2,
                      product, prodno, descr, pcs, actual, weig, cc, cur, cc_charge, cod_charge, made,
                      otherfee, cust_charge, remark, invoice, mutliated)
SELECT 'KTW3000' || lpad(n::text, 5, '0'),
       'KTW3000' || lpad(n::text, 5, '0') || '-D',
       'ktw', 'TPE', 'tpe01',
       localtimestamp(0) - interval '20 hours',
       localtimestamp(0) - interval '20 hours' + n * interval '7 minutes',
       c.clno, c.chname, c.ctc_sale, c.phone,
       'TPE', '臺北中山站', CASE WHEN n % 2 = 0 THEN 'TPE01' ELSE 'TPE02' END,
       (ARRAY['前鎮五金行', '苓雅診所', '新興書局', '小港汽車材料行', '桃園電子'])[1 + n % 5],
       (ARRAY['高雄市前鎮區中山四路100號', '高雄市苓雅區四維三路2號', '高雄市新興區中正一路58號',
              '高雄市小港區沿海一路31號', '桃園市蘆竹區南崁路一段9號'])[1 + n % 5],
       (ARRAY['陳志明', '林淑芬', '黃俊傑', '張美玲', '吳建華'])[1 + n % 5],
       '07-' || (3300000 + n * 137)::text,
       CASE WHEN n % 4 = 0 THEN (53212000 + n)::text ELSE '' END,
       'LAND',
       CASE WHEN n % 5 = 4 THEN 'TYN' ELSE 'KHH' END,
       CASE WHEN n % 5 = 4 THEN '桃園市' ELSE '高雄市' END,
       CASE WHEN n % 3 = 0 THEN 'DOX' ELSE 'SPX' END,
       CASE WHEN n % 3 = 0 THEN 'P001' ELSE 'P004' END,
       CASE WHEN n % 3 = 0 THEN '文件' ELSE '電子零件' END,
       1 + n % 3,
       round((0.8 + n * 0.65)::numeric, 2),
       round((1.0 + n * 0.7)::numeric, 2),
       CASE WHEN n % 4 = 1 THEN 'CC' ELSE 'PP' END, 'NTD',
       CASE WHEN n % 4 = 1 THEN 150 + n * 10 ELSE 0 END,
       CASE WHEN n % 6 = 2 THEN 1200 + n * 50 ELSE 0 END,
       CASE WHEN n % 6 = 2 THEN 'NTD' ELSE '' END,
       0, 0,
       CASE WHEN n % 7 = 3 THEN '易碎品，請輕放' ELSE '' END,
       n % 5 = 2, n % 5 = 2
FROM generate_series(1, 24) AS n
JOIN cust c ON c.clno = (ARRAY['C0001', 'C0002', 'C0004'])[1 + n % 3];

-- Received at the Taipei station from its two couriers.
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, "date", loc_code, loc_name,
                 ctrno, ctrname, pcs, n1, n2, scale_weig, operator, visible, isserver, n4)
SELECT m.mani_id, m.jobno, 'PU', '收件', m.datem::date, to_char(m.datem, 'HH24MI'), m.datem + interval '40 minutes',
       'TPE', '臺北中山站', m.ctrno, s.name, m.pcs, m.pcs, m.actual, m.weig, 'tpe01', false, true, 0
FROM manifest m JOIN sector s ON s.member = m.ctrno
WHERE m.jobno LIKE 'KTW3000%';

-- Shipped from Taipei: to the Taoyuan hub for Taoyuan, straight to Kaohsiung
-- for the others.
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, "date", loc_code, loc_name,
                 ctrno, ctrname, pcs, n1, n2, scale_weig, operator, visible, isserver, n4, dest)
SELECT m.mani_id || 'F', m.jobno, 'DF', '出貨', m.datem::date, '1830',
       localtimestamp(0) - interval '5 hours' + m.id % 7 * interval '3 minutes',
       'TPE', '臺北中山站',
       CASE WHEN m.dest = 'TYN' THEN 'TYN' ELSE 'KHH' END,
       CASE WHEN m.dest = 'TYN' THEN '桃園分撥中心' ELSE '高雄前鎮站' END,
       m.pcs, m.pcs, m.actual, m.weig, 'tpe01', false, true, 0, m.cc_charge::text
FROM manifest m
WHERE m.jobno LIKE 'KTW3000%';

-- One child piece of a three-piece waybill shipped on its own number.
INSERT INTO pod (mani_id, jobno, refno, stat_code, stat_name, stat_date, stat_time, "date", loc_code, loc_name,
                 ctrno, ctrname, pcs, n1, operator, visible, isserver, n4, childjobno)
SELECT m.mani_id || 'C', m.jobno, m.jobno || '-2', 'DF', '出貨', m.datem::date, '1830',
       localtimestamp(0) - interval '5 hours', 'TPE', '臺北中山站', 'KHH', '高雄前鎮站', 1, 1, 'tpe01',
       false, true, 1, m.jobno || '-2'
FROM manifest m
WHERE m.jobno = 'KTW300000002';

-- Arrived in Kaohsiung, the first of them already given to its couriers.
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, "date", loc_code, loc_name,
                 ctrno, ctrname, pcs, n1, n2, scale_weig, operator, visible, isserver, n4)
SELECT m.mani_id || 'A', m.jobno, 'AF', '到件', localtimestamp(0)::date, '0600',
       localtimestamp(0) - interval '2 hours' + m.id % 5 * interval '2 minutes',
       'KHH', '高雄前鎮站', 'TPE', '臺北中山站', m.pcs, m.pcs, m.actual, m.weig, 'khh01', false, true, 0
FROM manifest m
WHERE m.jobno LIKE 'KTW3000%' AND m.dest = 'KHH';

INSERT INTO pod (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, "date", loc_code, loc_name,
                 ctrno, ctrname, pcs, n1, operator, visible, isserver, n4)
SELECT m.mani_id || 'O', m.jobno, 'OD', '派件', localtimestamp(0)::date, '0800',
       localtimestamp(0) - interval '1 hour' + m.id % 5 * interval '2 minutes',
       'KHH', '高雄前鎮站', CASE WHEN m.id % 2 = 0 THEN 'KHH01' ELSE 'KHH02' END,
       CASE WHEN m.id % 2 = 0 THEN '黃志偉' ELSE '蔡孟儒' END, m.pcs, m.pcs, 'khh01', false, true, 0
FROM manifest m
WHERE m.jobno LIKE 'KTW3000%' AND m.dest = 'KHH' AND m.jobno <= 'KTW300000012';
