-- Demo prices: the destinations of the zone scheme TWZ, three quote files
-- of the Taipei station, and one effective contract.
--
--   1001 by weight over TWZ (north cheapest, islands and abroad dearer;
--        documents a little cheaper up to 2 kg; bands 0-5, 5-30, 30-100
--        capped at 3000);
--   1002 per waybill (flat 150), 1003 per piece (80 a piece);
--   C0002 and C0003 price by 1001, C0004 by 1002, C0005 by 1003; C0001 has
--   contract HT2024001 (routes LAND and OTH, first and next weight);
--   the remaining customers have no quote file.

INSERT INTO area_dest (hub, area, ename, cname, operator) VALUES
    ('TWZ', 'Z1', 'TPE', '臺北市', 'admin'),
    ('TWZ', 'Z1', 'NTP', '新北市', 'admin'),
    ('TWZ', 'Z1', 'TYN', '桃園市', 'admin'),
    ('TWZ', 'Z2', 'TXG', '臺中市', 'admin'),
    ('TWZ', 'Z2', 'KHH', '高雄市', 'admin'),
    ('TWZ', 'Z3', 'HUN', '花蓮縣', 'admin'),
    ('TWZ', 'Z3', 'KNH', '金門縣', 'admin'),
    ('TWZ', 'Z4', 'HKG', '香港',   'admin'),
    ('TWZ', 'Z4', 'MFM', '澳門',   'admin'),
    ('TWZ', 'Z5', 'SHA', '上海',   'admin'),
    ('TWZ', 'Z6', 'LAX', '洛杉磯', 'admin');

INSERT INTO quoteno (quoteno, quotename, quotetype, price, network, quote_area, remark, loc_code, operator,
                     update_date) VALUES
    (1001, '臺北站一般報價', 'A', 0,   'ktw', 'TWZ', '按重量批價', 'TPE', 'admin', '2024-01-05 10:00:00'),
    (1002, '臺北站單票報價', 'B', 150, 'ktw', 'TWZ', '每票均價',   'TPE', 'admin', '2024-01-05 10:00:00'),
    (1003, '臺北站計件報價', 'C', 80,  'ktw', 'TWZ', '每件均價',   'TPE', 'admin', '2024-01-05 10:00:00');

INSERT INTO quote (quoteno, type, dest, wt_break1, wt_break2, igram, iunit, ngram, nunit, isseal, sealquote) VALUES
    (1001, 'ALL', 'Z1', 0,  5,   1,  80,   0.5, 20,  false, 0),
    (1001, 'DOX', 'Z1', 0,  2,   0.5, 60,  0.5, 15,  false, 0),
    (1001, 'ALL', 'Z1', 5,  30,  5,  240,  1,   25,  false, 0),
    (1001, 'ALL', 'Z1', 30, 100, 30, 865,  1,   20,  true,  1500),
    (1001, 'ALL', 'Z2', 0,  5,   1,  100,  0.5, 25,  false, 0),
    (1001, 'ALL', 'Z2', 5,  30,  5,  300,  1,   30,  false, 0),
    (1001, 'ALL', 'Z2', 30, 100, 30, 1050, 1,   25,  true,  2200),
    (1001, 'ALL', 'Z3', 0,  5,   1,  150,  0.5, 40,  false, 0),
    (1001, 'ALL', 'Z3', 5,  30,  5,  470,  1,   45,  true,  3000),
    (1001, 'ALL', 'Z4', 0,  5,   0.5, 450, 0.5, 120, false, 0),
    (1001, 'ALL', 'Z4', 5,  30,  5,  1530, 0.5, 90,  true,  3000),
    (1001, 'ALL', 'Z5', 0,  5,   0.5, 520, 0.5, 140, false, 0),
    (1001, 'ALL', 'Z6', 0,  5,   0.5, 980, 0.5, 260, false, 0);

UPDATE cust SET discnt = 1001 WHERE clno IN ('C0002', 'C0003');
UPDATE cust SET discnt = 1002 WHERE clno = 'C0004';
UPDATE cust SET discnt = 1003 WHERE clno = 'C0005';

INSERT INTO bargain (bargain_no, bargain_name, bargain_date, bargain_type, clno, chname, loc_code, operator,
                     isavail, avail_oper, date_start, date_end, remark) VALUES
    ('HT2024001', '瑞昇電子年度合同', '2024-01-10 09:00:00', 'AA', 'C0001', '瑞昇電子股份有限公司', 'TPE', 'admin',
     true, 'admin', '2024-01-15 00:00:00', '2099-12-31 00:00:00', '島內陸運優惠');

INSERT INTO bargain_child (bargain_no, bargain_childno, bargain_childname, hub_area, bargain_type, bargain_cur,
                           remark, loc_code, operator) VALUES
    ('HT2024001', 'LAND', '島內陸運', 'TWZ', 'B', 'NTD', '', 'TPE', 'admin'),
    ('HT2024001', 'OTH',  '其他路線', 'TWZ', 'B', 'NTD', '', 'TPE', 'admin');

INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, pptype, type, class, dest,
                            wt_break1, wt_break2, igram, iunit, ngram, nunit, isseal, sealquote,
                            loc_code, operator) VALUES
    ('HT2024001', 'LAND', 'B', 'PP', 'SPX', 'MIN', 'Z1', 0, 10,  1, 65,  1, 12, false, 0,    'TPE', 'admin'),
    ('HT2024001', 'LAND', 'B', 'PP', 'SPX', 'MIN', 'Z1', 10, 100, 10, 173, 1, 10, true, 800,  'TPE', 'admin'),
    ('HT2024001', 'LAND', 'B', 'PP', 'DOX', 'MIN', 'Z1', 0, 10,  0.5, 50, 0.5, 8, false, 0,  'TPE', 'admin'),
    ('HT2024001', 'LAND', 'B', 'PP', 'SPX', 'MIN', 'Z2', 0, 10,  1, 85,  1, 18, false, 0,    'TPE', 'admin'),
    ('HT2024001', 'LAND', 'B', 'CC', 'SPX', 'MIN', 'Z1', 0, 10,  1, 75,  1, 14, false, 0,    'TPE', 'admin'),
    ('HT2024001', 'OTH',  'B', 'PP', 'SPX', 'MIN', 'Z4', 0, 30,  0.5, 400, 0.5, 100, true, 2800, 'TPE', 'admin');

INSERT INTO bargain_audit (bargain_no, clno, loc_code, operator, date_start) VALUES
    ('HT2024001', 'C0001', 'TPE', 'admin', '2024-01-15 00:00:00');
