-- More destinations of the demo network, enough to try the destination file
-- (目的地資料) and the delivery-area picker: the cities and counties around
-- the Taiwan stations, two places of the Hong Kong network and two abroad.
-- Each names the station that serves it and its pricing zones.  All but two
-- are priced in the zone scheme TWZ; TPA and CAN are in no scheme and on no
-- waybill, so they can be deleted, while the destinations of 0001 cannot
-- (stations stand at them, the zone scheme holds them).
INSERT INTO dest (ename, cname, chname, country, state, tel, zip, areacode, stat, zone, area) VALUES
    ('KEL', '基隆市', 'KEELUNG',     'TAIWAN',    '臺灣', '02',    '200',    'N',  'TPE', 'Z1', 'A2'),
    ('ILA', '宜蘭縣', 'YILAN',       'TAIWAN',    '臺灣', '03',    '260',    'E',  'TPE', 'Z2', 'A3'),
    ('HSZ', '新竹市', 'HSINCHU',     'TAIWAN',    '臺灣', '03',    '300',    'N',  'TYN', 'Z1', 'A2'),
    ('HSQ', '新竹縣', 'HSINCHU CO.', 'TAIWAN',    '臺灣', '03',    '302',    'N',  'TYN', 'Z1', 'A2'),
    ('MIA', '苗栗縣', 'MIAOLI',      'TAIWAN',    '臺灣', '037',   '360',    'C',  'TYN', 'Z2', 'A3'),
    ('CHW', '彰化縣', 'CHANGHUA',    'TAIWAN',    '臺灣', '04',    '500',    'C',  'TYN', 'Z2', 'A3'),
    ('CYI', '嘉義市', 'CHIAYI',      'TAIWAN',    '臺灣', '05',    '600',    'S',  'KHH', 'Z2', 'A3'),
    ('TNN', '臺南市', 'TAINAN',      'TAIWAN',    '臺灣', '06',    '700',    'S',  'KHH', 'Z2', 'A3'),
    ('PIF', '屏東縣', 'PINGTUNG',    'TAIWAN',    '臺灣', '08',    '900',    'S',  'KHH', 'Z2', 'A3'),
    ('PEH', '澎湖縣', 'PENGHU',      'TAIWAN',    '臺灣', '06',    '880',    'S',  'KHH', 'Z3', 'A4'),
    ('TTT', '臺東縣', 'TAITUNG',     'TAIWAN',    '臺灣', '089',   '950',    'E',  'HLA', 'Z3', 'A4'),
    ('TSW', '荃灣',   'TSUEN WAN',   'HONG KONG', '',     '852',   '',       'HK', 'HKG', 'Z4', 'A5'),
    ('TPA', '氹仔',   'TAIPA',       'MACAU',     '',     '853',   '',       'MO', 'MFA', 'Z4', 'A5'),
    ('CAN', '廣州',   'GUANGZHOU',   'CHINA',     '廣東', '020',   '510000', 'CN', 'HKC', 'Z5', 'A6'),
    ('SFO', '舊金山', 'SAN FRANCISCO', 'USA',     'CA',   '1-415', '94102',  'US', 'TPE', 'Z6', 'A6');

INSERT INTO area_dest (hub, area, ename, cname, operator) VALUES
    ('TWZ', 'Z1', 'KEL', '基隆市', 'admin'),
    ('TWZ', 'Z2', 'ILA', '宜蘭縣', 'admin'),
    ('TWZ', 'Z1', 'HSZ', '新竹市', 'admin'),
    ('TWZ', 'Z1', 'HSQ', '新竹縣', 'admin'),
    ('TWZ', 'Z2', 'MIA', '苗栗縣', 'admin'),
    ('TWZ', 'Z2', 'CHW', '彰化縣', 'admin'),
    ('TWZ', 'Z2', 'CYI', '嘉義市', 'admin'),
    ('TWZ', 'Z2', 'TNN', '臺南市', 'admin'),
    ('TWZ', 'Z2', 'PIF', '屏東縣', 'admin'),
    ('TWZ', 'Z3', 'PEH', '澎湖縣', 'admin'),
    ('TWZ', 'Z3', 'TTT', '臺東縣', 'admin'),
    ('TWZ', 'Z4', 'TSW', '荃灣',   'admin'),
    ('TWZ', 'Z6', 'SFO', '舊金山', 'admin');
