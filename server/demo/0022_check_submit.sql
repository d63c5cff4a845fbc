-- Waybills to try the check submission, the unchecked list and the cost
-- correction on: two that tpe01 checked today and has not submitted yet (one
-- of them without a transit cost, which the cost file of TPE prices), and
-- one an agent (Hualien Shunda) sent in, not checked yet.
INSERT INTO manifest (jobno, mani_id, bagno, loc_code, operator, "date", manino, datem, iskm, clno, shipp,
                      custno, shipp1, ctrno, hub, dest, enaddr2, deli_code, deli_name, product, descr, pcs, actual,
                      weig, cc, cur, cc_charge, charge, cod_charge, insurance, otherfee, cost, loc_cost,
                      deli_charge, cnaddr, remark)
VALUES
    ('KTW4000011', 'KTW4000011-R', 'ktw', 'TPE', 'tpe01', localtimestamp(0)::date, '20260101', localtimestamp(0),
     false, 'C0001', '瑞昇電子股份有限公司', 'TPE', '臺北中山站', 'TPE01', 'LAND', 'KHH', '高雄市', 'KHH',
     '高雄前鎮站', 'SPX', '電子零件', 2, 3.5, 4, 'PP', '', 0, 180, 0, 0, 0, 0, 0, 0,
     '高雄市前鎮區中山四路100號', ''),
    ('KTW4000012', 'KTW4000012-R', 'ktw', 'TPE', 'tpe01', localtimestamp(0)::date, '20260101', localtimestamp(0),
     false, 'C0002', '', 'TPE', '臺北中山站', 'TPE02', 'LAND', 'HUN', '花蓮縣', 'HLA', '花蓮順達代理', 'DOX',
     'DOCUMENT', 1, 0.5, 0.5, 'CC', 'NTD', 250, 0, 0, 0, 0, 0, 45, 0, '花蓮市中正路1號', '到付'),
    ('KTW4000013', 'KTW4000013-R', 'ktw', 'HLA', 'hla01', localtimestamp(0)::date, '', localtimestamp(0),
     false, 'C0001', '瑞昇電子股份有限公司', 'HLA', '花蓮順達代理', '', 'LAND', 'TPE', '臺北市', 'TPE',
     '臺北中山站', 'SPX', '樣品', 1, 1.2, 1.5, 'PP', '', 0, 95, 0, 0, 0, 0, 0, 0, '臺北市中山北路1號', '')
ON CONFLICT DO NOTHING;
UPDATE manifest SET recountry = 'tpe01', checkdate = localtimestamp(0) - interval '2 hours'
 WHERE jobno IN ('KTW4000011', 'KTW4000012') AND checkdate IS NULL;
