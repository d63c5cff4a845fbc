-- Stations: a station being set up in Taichung, not yet used by any user,
-- customer, courier, destination or waybill, so the station file's delete
-- can be tried on it (every other demo station is in use and is refused).
INSERT INTO stat (stano, station, balance, stattype, dest, isnetwork, c2, c3, n1, n2,
                  send_director, send_director_hand, c1, send_tel, send_fax, send_time,
                  iswww, isreturn, istoday, iscc, iscod, ccc_charge, ccod_charge,
                  remark, send_area, send_area_no, list, cur1, operator, update_date)
VALUES
    ('TXC', '臺中籌備處', 'ktw', '0', 'TXG', true, 'TPC', 'C', 0, 0,
     '王俊凱', '0912-558-016', '', '04-2325-1880', '04-2325-1881', '',
     false, false, false, false, false, 0, 0,
     '籌備中，尚無用戶', '  西屯區、南屯區', '', '', 'NTD', 'admin', '2024-03-01 09:00:00');
