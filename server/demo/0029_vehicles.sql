-- The Taipei station's two vans and their routes, with yesterday's and
-- today's trip costs, so that the vehicle window lists something at once.
INSERT INTO carpath (pathno, pathname, licensep, loc_code, remark, operator, update_date) VALUES
    ('R01', '中山線', 'ABC-1234', 'TPE', '早班', 'tpe01', localtimestamp(0)),
    ('R02', '大同線', 'ABC-5678', 'TPE', NULL,  'tpe01', localtimestamp(0)),
    ('R01', '前鎮線', 'KHH-0001', 'KHH', NULL,  'khh01', localtimestamp(0));

INSERT INTO carmanage (licensep, path, "date", starttime, endtime, sector, putmanno, putman, putmanid,
                       start, ending, mileage, litre, uprice, oil_charge, o_litre, o_uprice, o_oil_charge,
                       sum_oil_charge, bridge_charge, o_bridge_charge, sum_bridge_charge, parking_charge,
                       maintenance, parts, man_hour, mend_charge, other_charge, loc_code, network, operater,
                       optime, remark)
SELECT t.plate, t.path, current_date - t.days_ago, current_date - t.days_ago + time '08:00',
       current_date - t.days_ago + time '18:00', t.sector, t.sectorno, t.sector, t.sectorno,
       t.km0, t.km1, t.km1 - t.km0, 20, 30.50, 610, 0, 0, t.other_oil, 610 + t.other_oil,
       t.toll, 0, t.toll, t.parking, 0, 0, 0, 0, 0, 'TPE', 'ktw', 'tpe01', localtimestamp(0), NULL
FROM (VALUES
    ('ABC-1234', '中山線', 1, '王志豪', 'TPE01', 15200.00, 15286.50, 120.00, 40.00, 60.00),
    ('ABC-5678', '大同線', 0, '李建國', 'TPE02', 8800.00, 8851.20, 0.00, 0.00, 30.00)
) AS t(plate, path, days_ago, sector, sectorno, km0, km1, other_oil, toll, parking);
