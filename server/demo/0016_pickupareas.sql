-- Pickup areas to try their window with, beside those of 0002: a second
-- area at TYN, the first ones of the agent stations HLA and KMA and of LNK,
-- and one at TPE that nobody is bound to yet.  Customers with regular
-- pickups get their weekdays ("1" a pickup day, "0" none, Monday first) and
-- their ready time from and to, as the area panel's dialogs write them.

INSERT INTO pickuparea (pickupareano, pickupareaname, pickupareaaddress, loc_code, dateend,
                        remark, updatedate, operator) VALUES
    ('TPE-A4', '萬華中正', '西園路、萬大路、和平西路一至三段、中華路', 'TPE',
     '1899-12-30 18:00:00', '新區域，尚未派外務', '2024-03-01 10:00:00', 'tpe01'),
    ('TYN-A2', '桃園龜山', '中正路、復興路、萬壽路一至三段、文化一路', 'TYN',
     '1899-12-30 17:30:00', '', '2024-03-01 10:00:00', 'tyn01'),
    ('LNK-A1', '林口泰山', '文化一至三路、仁愛路、明志路', 'LNK',
     '1899-12-30 17:00:00', '', '2024-03-01 10:00:00', 'lnk01'),
    ('HLA-A1', '花蓮市區', '中華路、中山路、中正路、國聯一至五路', 'HLA',
     '1899-12-30 16:30:00', '代理站自行收件', '2024-03-01 10:00:00', 'hla01'),
    ('KMA-A1', '金城金湖', '莒光路、民生路、金湖鎮各路段', 'KMA',
     '1899-12-30 15:00:00', '末班船前一小時截止', '2024-03-01 10:00:00', 'kma01');

UPDATE sector SET pickuparea = 'TYN-A2', recetype = 'SMS'   WHERE member = 'TYN02';
UPDATE sector SET pickuparea = 'LNK-A1'                     WHERE member = 'LNK01';
UPDATE sector SET pickuparea = 'HLA-A1'                     WHERE member = 'HLA01';
UPDATE sector SET pickuparea = 'KMA-A1', recetype = 'OTHER' WHERE member = 'KMA01';

UPDATE cust SET dayofweek = '1-1-1-1-1-0-0', redytime = '09:00,18:00' WHERE clno = 'C0001';
UPDATE cust SET dayofweek = '1-1-1-1-1-0-0', redytime = '13:30,17:00' WHERE clno = 'C0004';
UPDATE cust SET dayofweek = '1-0-1-0-1-1-0', redytime = '08:30,11:30' WHERE clno = 'C0006';
UPDATE cust SET dayofweek = '1-1-1-1-1-1-0', redytime = '10:00,17:30' WHERE clno = 'C0008';
UPDATE cust SET dayofweek = '1-1-1-1-1-0-0', redytime = '14:00,18:00' WHERE clno = 'C0010';
UPDATE cust SET pickuparea = 'TYN-A2', dayofweek = '1-1-1-1-1-0-0', redytime = '15:00,17:30',
                remark5 = '廠區警衛室代收'
 WHERE clno = 'C0005';
UPDATE cust SET pickuparea = 'HLA-A1', dayofweek = '0-1-0-1-0-0-0', redytime = '10:00,12:00'
 WHERE clno = 'C0014';
UPDATE cust SET pickuparea = 'KMA-A1', dayofweek = '1-0-0-1-0-0-0', redytime = '09:00,14:00'
 WHERE clno = 'C0015';
