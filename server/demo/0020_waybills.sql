-- Waybills to try check dialog A on: received at Taipei today and not yet
-- checked (one without manifest number, one collect), one checked and
-- submitted for the modify mode, and a phone the consignee book knows.
INSERT INTO manifest (jobno, mani_id, bagno, loc_code, operator, "date", manino, datem, iskm, clno, shipp, sdname,
                      sdtel, custno, shipp1, ctrno, consin, cnaddr, consinee, tel, hub, dest, enaddr2,
                      tran_code, tran_name, product, prodno, descr, pcs, actual, weig, cc, cur, cc_charge, charge,
                      remark)
VALUES
    ('KTW4000001', 'KTW4000001-R', 'ktw', 'TPE', 'tpe01', localtimestamp(0)::date, '', localtimestamp(0), false,
     'C0001', '瑞昇電子股份有限公司', '張經理', '02-2501-0001', 'TPE', '臺北中山站', 'TPE01', '', '', '', '',
     'LAND', 'KHH', '高雄市', 'KHH', '高雄前鎮站', 'SPX', 'P004', '電子零件', 2, 3.5, 4, 'PP', '', 0, 0, ''),
    ('KTW4000002', 'KTW4000002-R', 'ktw', 'TPE', 'tpe01', localtimestamp(0)::date, '20260101', localtimestamp(0),
     NULL, 'C0002', '', '', '', 'TPE', '臺北中山站', 'TPE02', '前鎮五金行', '高雄市前鎮區中山四路100號', '陳志明',
     '07-3300137', 'LAND', 'KHH', '高雄市', 'KHH', '高雄前鎮站', 'DOX', '', 'DOCUMENT', 1, 0.5, 0.5, 'CC', 'NTD',
     250, 0, '到付'),
    ('KTW4000003', 'KTW4000003-R', 'ktw', 'TPE', 'tpe01', localtimestamp(0)::date - 1, '20260101',
     localtimestamp(0) - interval '1 day', true, 'C0004', '', '', '', 'TPE', '臺北中山站', 'TPE01', '苓雅診所',
     '高雄市苓雅區四維三路2號', '林淑芬', '07-3300274', 'LAND', 'KHH', '高雄市', 'KHH', '高雄前鎮站', 'SPX', 'P004',
     '醫療耗材', 1, 2, 2, 'PP', '', 0, 120, '')
ON CONFLICT DO NOTHING;
UPDATE manifest SET recountry = 'tpe01', checkdate = localtimestamp(0) - interval '20 hours'
 WHERE jobno = 'KTW4000003';
