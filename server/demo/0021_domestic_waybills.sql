-- Domestic waybills to try the domestic check on: received at Taipei today,
-- not yet checked; one prepaid without consignee (its phone is in the
-- consignee book of 0020), one collect with its consignee and no route.
INSERT INTO manifest (jobno, mani_id, bagno, loc_code, operator, "date", manino, datem, iskm, clno, shipp, sdname,
                      sdtel, custno, shipp1, ctrno, consin, cnaddr, consinee, tel, hub, dest, enaddr2,
                      tran_code, tran_name, product, pcs, actual, weig, cc, cur, cc_charge, charge, remark)
VALUES
    ('KTW4100001', 'KTW4100001-R', 'ktw', 'TPE', 'tpe01', localtimestamp(0)::date, '', localtimestamp(0), false,
     'C0001', '瑞昇電子股份有限公司', '張經理', '02-2501-0001', 'TPE', '臺北中山站', 'TPE01', '', '', '', '',
     'LAND', 'KHH', '高雄市', 'KHH', '高雄前鎮站', 'SPX', 1, 2.5, 3, 'PP', '', 0, 0, ''),
    ('KTW4100002', 'KTW4100002-R', 'ktw', 'TPE', 'tpe01', localtimestamp(0)::date, '', localtimestamp(0), NULL,
     'C0002', '', '', '', 'TPE', '臺北中山站', 'TPE02', '前鎮五金行', '高雄市前鎮區中山四路100號', '陳志明',
     '07-3300137', '', 'KHH', '高雄市', 'KHH', '高雄前鎮站', 'DOX', 1, 0.5, 0.5, 'CC', 'NTD', 180, 0, '到付')
ON CONFLICT DO NOTHING;
