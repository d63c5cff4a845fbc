-- Demo network: two networks ("ktw" Taiwan, "khk" Hong Kong) with their
-- stations, users, customers and small code tables.
--
-- Every station names its finance centre in c2 (a centre names itself) and
-- its network in balance; the centre always belongs to the same network.
-- Users are inserted without a password: kestrova-admin sets each one from
-- logins.txt by sending the scrambled text, which the staff trigger hashes.

-- User groups of the demo, added the way the group dialog adds them.
ALTER TABLE stagg_kestrova ADD COLUMN IF NOT EXISTS "CENTER"  boolean NOT NULL DEFAULT false;
ALTER TABLE stagg_kestrova ADD COLUMN IF NOT EXISTS "STATION" boolean NOT NULL DEFAULT false;
ALTER TABLE stagg_kestrova ADD COLUMN IF NOT EXISTS "AGENT"   boolean NOT NULL DEFAULT false;
ALTER TABLE stagg_kestrova ADD COLUMN IF NOT EXISTS "客服"    boolean NOT NULL DEFAULT false;

-- An area administrator may do everything except manage groups and the
-- company row.
UPDATE stagg_kestrova SET "ADMIN_AREA" = item_id NOT IN ('10', '103');

-- Finance centres: master data, waybills, tracking, quotes, cashier and
-- finance; no user, group or company maintenance.
UPDATE stagg_kestrova SET "CENTER" =
       item_id ~ '^[245789]'
    OR item_id IN ('1', '11', '12', '121', '122', '105', '101', '102', '104', '107',
                   '109', '116', '117', '123', '124', '13', '14', '15', '16', '18');

-- Own stations: waybills, warehouse operations, tracking, dispatch and the
-- customer and courier files.
UPDATE stagg_kestrova SET "STATION" =
       item_id ~ '^[2346]'
    OR item_id IN ('1', '11', '12', '121', '122', '105', '101', '102');

-- Agent stations: waybill import and checking, warehouse operations and
-- tracking only.
UPDATE stagg_kestrova SET "AGENT" =
       item_id ~ '^[34]'
    OR item_id IN ('2', '21', '211', '212', '213', '214', '28', '1', '101', '102');

-- Customer service: tracking, dispatch, messages and customer look-up.
UPDATE stagg_kestrova SET "客服" =
       item_id ~ '^[46]'
    OR item_id IN ('1', '12', '122', '105', '101', '102');

INSERT INTO company (network, cname, ename, caddr, eaddr, tel, fax,
                     guina, guino, guiaddr, url, email, ip, ipbak,
                     ismanisql, ismaniarrive, ismanisend, iscenter, isweigproduct, doxweig,
                     cur, ftppass, isupgrape, currversion, c1, c2, c3, c4,
                     n1, n2, n3)
VALUES
    ('ktw', '凱斯卓快遞股份有限公司', 'Kestrova Express Co., Ltd.',
     '臺北市中山區民生東路二段168號8樓', '8F., No. 168, Sec. 2, Minsheng E. Rd., Zhongshan Dist., Taipei City',
     '02-2507-3168', '02-2507-3169',
     '凱斯卓快遞股份有限公司', '53817426', '臺北市中山區民生東路二段168號8樓',
     '351724680', 'service@kestrova.example.tw', 'www.kestrova.example.tw', '',
     true, true, false, true, true, 0.5,
     'NTD', 'NTD', false, '1.0.0.0', '', 'https://track.kestrova.example.tw/', 'LNK', '',
     50000, 1, 3),
    ('khk', '凱斯卓快遞(香港)有限公司', 'Kestrova Express (Hong Kong) Ltd.',
     '香港新界葵涌葵昌路51號九龍貿易中心2座12樓', '12/F, Tower 2, Kowloon Commerce Centre, 51 Kwai Cheong Rd, Kwai Chung, N.T.',
     '852-2418-6688', '852-2418-6689',
     '凱斯卓快遞(香港)有限公司', '', '香港新界葵涌葵昌路51號',
     '', 'hk@kestrova.example.hk', 'www.kestrova.example.hk', '',
     false, false, false, false, false, 0.5,
     'HKD', 'HKD', false, '1.0.0.0', '', 'https://track.kestrova.example.hk/', 'HKC', '',
     20000, 0, 2);

INSERT INTO stat (stano, station, balance, stattype, dest, isnetwork, c2, c3, n1, n2,
                  send_director, send_director_hand, c1, send_tel, send_fax, send_time,
                  iswww, isreturn, istoday, iscc, iscod, ccc_charge, ccod_charge,
                  remark, send_area, send_area_no, list, cur1, operator, update_date)
VALUES
    -- Taiwan network: two finance centres, the north one also settles the
    -- head office, the hub and the Hualien agent.
    ('TPC', '臺北財務中心', 'ktw', '2', 'TPE', true, 'TPC', 'N', 0, 0,
     '林志明', '0912-301-168', '陳小姐', '02-2507-3170', '02-2507-3171', '當天件',
     true, true, true, true, true, 30000, 50000,
     '北區結算', '  臺北市、新北市、基隆市', '', '', 'NTD', 'admin', '2024-01-02 09:00:00'),
    ('KHC', '高雄財務中心', 'ktw', '2', 'KHH', true, 'KHC', 'S', 0, 0,
     '張家豪', '0933-718-205', '許小姐', '07-336-5200', '07-336-5201', '當天件',
     true, true, true, true, true, 30000, 50000,
     '南區結算', '  高雄市、屏東縣', '', '', 'NTD', 'admin', '2024-01-02 09:00:00'),
    ('HQ', '臺北總公司', 'ktw', '5', 'TPE', true, 'TPC', 'N', 0, 0,
     '林志明', '0912-301-168', '', '02-2507-3168', '02-2507-3169', '',
     false, false, false, false, false, 0, 0,
     '', '', '', '', 'NTD', 'admin', '2024-01-02 09:00:00'),
    ('TPE', '臺北中山站', 'ktw', '0', 'TPE', true, 'TPC', 'N', 101, 201,
     '陳怡君', '0922-415-330', '周小姐', '02-2563-1120', '02-2563-1121', '當天件',
     true, true, true, true, true, 10000, 20000,
     '', '  中山區、大同區、松山區、中正區', '  陽明山', '  北投區、士林區', 'NTD', 'admin', '2024-01-02 09:00:00'),
    ('TYN', '桃園分撥中心', 'ktw', '1', 'TYN', true, 'TPC', 'N', 102, 202,
     '黃建宏', '0935-227-814', '', '03-358-2266', '03-358-2267', '即日件',
     false, true, false, true, false, 10000, 0,
     '北區分撥', '  桃園市、新竹縣、新竹市', '', '  復興區', 'NTD', 'admin', '2024-01-02 09:00:00'),
    ('LNK', '林口網絡中心', 'ktw', '4', 'NTP', true, 'TPC', 'N', 0, 0,
     '郭俊傑', '0958-660-312', '', '02-2602-5500', '02-2602-5501', '',
     false, false, false, false, false, 0, 0,
     '全網分撥', '', '', '', 'NTD', 'admin', '2024-01-02 09:00:00'),
    ('KHH', '高雄前鎮站', 'ktw', '0', 'KHH', true, 'KHC', 'S', 103, 203,
     '蔡宗翰', '0910-552-761', '林小姐', '07-812-3300', '07-812-3301', '當天件',
     true, true, true, true, true, 10000, 20000,
     '', '  前鎮區、苓雅區、小港區、鳳山區', '', '  甲仙區、桃源區', 'NTD', 'admin', '2024-01-02 09:00:00'),
    ('HLA', '花蓮順達代理', 'ktw', '3', 'HUN', true, 'TPC', 'E', 0, 0,
     '吳美玲', '0921-338-096', '', '03-833-5216', '03-833-5217', '即日件',
     false, false, false, true, false, 5000, 0,
     '預付代理', '  花蓮市、吉安鄉、新城鄉', '', '', 'NTD', 'admin', '2024-01-02 09:00:00'),
    ('KMA', '金門捷運代理', 'ktw', '3', 'KNH', true, 'KHC', 'S', 0, 0,
     '劉冠廷', '0963-147-520', '', '082-325-118', '082-325-119', '',
     false, false, false, false, false, 0, 0,
     '預付代理', '  金城鎮、金湖鎮', '  烏坵鄉', '', 'NTD', 'admin', '2024-01-02 09:00:00'),
    -- Hong Kong network.
    ('HKC', '香港財務中心', 'khk', '2', 'HKG', true, 'HKC', 'HK', 0, 0,
     '何嘉欣', '852-9123-4567', '', '852-2418-6690', '852-2418-6691', '當天件',
     true, false, true, false, false, 0, 0,
     '', '  九龍、新界', '', '', 'HKD', 'admin', '2024-01-02 09:00:00'),
    ('HKG', '香港葵涌站', 'khk', '0', 'HKG', true, 'HKC', 'HK', 0, 0,
     '梁偉文', '852-9876-5432', '', '852-2418-6700', '852-2418-6701', '當天件',
     true, false, true, true, false, 3000, 0,
     '', '  葵涌、荃灣、青衣', '  離島', '', 'HKD', 'admin', '2024-01-02 09:00:00'),
    ('MFA', '澳門宏達代理', 'khk', '3', 'MFM', true, 'HKC', 'MO', 0, 0,
     '陳國輝', '853-6612-3456', '', '853-2872-1188', '853-2872-1189', '',
     false, false, false, false, false, 0, 0,
     '', '  澳門半島、氹仔', '', '', 'HKD', 'admin', '2024-01-02 09:00:00');

INSERT INTO staff (userid, name, passwd, ns_code, station, dept, "group", group1, level, remark) VALUES
    ('admin',   '林志明', NULL, 'HQ',  '臺北總公司',   'SELF', 'ADMIN',      'ktw', true,  '系統管理員'),
    ('area01',  '李宗憲', NULL, 'TPC', '臺北財務中心', 'SELF', 'ADMIN_AREA', 'ktw', true,  '北區主管'),
    ('tpc01',   '王淑芬', NULL, 'TPC', '臺北財務中心', 'SELF', 'CENTER',     'ktw', true,  '會計'),
    ('khc01',   '許雅雯', NULL, 'KHC', '高雄財務中心', 'SELF', 'CENTER',     'ktw', true,  '會計'),
    ('tpe01',   '陳怡君', NULL, 'TPE', '臺北中山站',   'SELF', 'STATION',    'ktw', true,  '收件員'),
    ('tpe09',   '鄭雅婷', NULL, 'TPE', '臺北中山站',   'SELF', 'STATION',    'ktw', false, '已離職，帳號停用'),
    ('tyn01',   '黃建宏', NULL, 'TYN', '桃園分撥中心', 'SELF', 'STATION',    'ktw', true,  '分撥組長'),
    ('lnk01',   '郭俊傑', NULL, 'LNK', '林口網絡中心', 'SELF', 'STATION',    'ktw', true,  '中心作業'),
    ('khh01',   '蔡宗翰', NULL, 'KHH', '高雄前鎮站',   'SELF', 'STATION',    'ktw', true,  '站長'),
    ('cs01',    '蔡佩珊', NULL, 'TPE', '臺北中山站',   'SELF', '客服',       'ktw', true,  '客服專員'),
    ('hla01',   '吳美玲', NULL, 'HLA', '花蓮順達代理', 'SELF', 'AGENT',      'ktw', true,  '代理負責人'),
    ('kma01',   '劉冠廷', NULL, 'KMA', '金門捷運代理', 'SELF', 'AGENT',      'ktw', true,  '預付款不足'),
    ('hkc01',   '何嘉欣', NULL, 'HKC', '香港財務中心', 'SELF', 'ADMIN_AREA', 'khk', true,  '香港網絡管理'),
    ('hkg01',   '梁偉文', NULL, 'HKG', '香港葵涌站',   'SELF', 'STATION',    'khk', true,  '');

-- Customers.  HLA and KMA are the prepaid accounts of the two agent stations:
-- HLA has paid in a little above its minimum (the login reminds it), KMA is
-- below it (scale receiving is blocked).  MFA, the Macau agent, is billed
-- monthly instead.  GLX is a peer carrier.
INSERT INTO cust (clno, cname, chname, ename1, caddr, enaddr1, city, state, country,
                  phone, faxno, post_dist, email, ctc_sale, account, sector, loc_code,
                  dayofweek, redytime, invtitle, invno, invaddr, bill_cycle, ctc_acc, enaddr2,
                  payterm, paydate, discnt, quotype, balance, balance1,
                  susp_date, agree_date, isagent, iscommon, isinvoice, remark, lano)
VALUES
    ('C0001', '瑞昇電子', '瑞昇電子股份有限公司', 'Ruisheng Electronics Co., Ltd.',
     '臺北市中山區南京東路三段219號5樓', '5F., No. 219, Sec. 3, Nanjing E. Rd., Taipei City',
     '臺北市', '臺灣', 'TAIWAN', '02-2517-6600', '02-2517-6601', '104', 'ship@ruisheng.example.tw',
     '張文彥', '', '', 'TPE', '1-2-3-4-5- - ', '14:00', '瑞昇電子股份有限公司', '27845113',
     '臺北市中山區南京東路三段219號5樓', 'PP', '李淑惠', '02-2517-6610',
     30, '每月25日', NULL, true, 100000, 0,
     '2106-03-01 00:00:00', '2024-01-15 00:00:00', false, false, true, '月結客戶', 0),
    ('C0002', '青禾茶業', '青禾茶業有限公司', 'Qinghe Tea Co., Ltd.',
     '高雄市苓雅區四維三路6號12樓', '12F., No. 6, Siwei 3rd Rd., Lingya Dist., Kaohsiung City',
     '高雄市', '臺灣', 'TAIWAN', '07-331-2288', '07-331-2289', '802', 'order@qinghe.example.tw',
     '吳思穎', '', '', 'KHH', ' -2- -4- - - ', '10:30', '青禾茶業有限公司', '42918376',
     '高雄市苓雅區四維三路6號12樓', 'CA', '', '',
     0, '', NULL, false, 0, 0,
     '2106-03-01 00:00:00', '2024-02-01 00:00:00', false, false, true, '', 0),
    ('C0003', '金鴻紡織', '金鴻紡織股份有限公司', 'Jinhong Textile Co., Ltd.',
     '桃園市蘆竹區南崁路一段112號', 'No. 112, Sec. 1, Nankan Rd., Luzhu Dist., Taoyuan City',
     '桃園市', '臺灣', 'TAIWAN', '03-322-5511', '03-322-5512', '338', '',
     '周家瑜', '', '', 'TYN', '1- -3- -5- - ', '16:00', '金鴻紡織股份有限公司', '16593028',
     '桃園市蘆竹區南崁路一段112號', 'PP', '周家瑜', '03-322-5513',
     45, '每月月底', NULL, true, 50000, 0,
     '2106-03-01 00:00:00', '2024-03-10 00:00:00', false, false, true, '', 0),
    ('HLA', '花蓮順達', '花蓮順達報關行', 'Hualien Shunda Agency',
     '花蓮縣花蓮市中山路321號', 'No. 321, Zhongshan Rd., Hualien City',
     '花蓮市', '臺灣', 'TAIWAN', '03-833-5216', '03-833-5217', '970', '',
     '吳美玲', '', '', 'HLA', '', '00:00', '花蓮順達報關行', '80531264',
     '', 'CA', '吳美玲', '',
     0, '', NULL, true, 5000, 5200,
     '2106-03-01 00:00:00', '2024-01-05 00:00:00', true, false, false, '預付代理', 0),
    ('KMA', '金門捷運', '金門捷運貨運行', 'Kinmen Jieyun Freight',
     '金門縣金城鎮民生路58號', 'No. 58, Minsheng Rd., Jincheng Township, Kinmen County',
     '金門縣', '臺灣', 'TAIWAN', '082-325-118', '082-325-119', '893', '',
     '劉冠廷', '', '', 'KMA', '', '00:00', '金門捷運貨運行', '90214637',
     '', 'CA', '劉冠廷', '',
     0, '', NULL, true, 5000, 3000,
     '2106-03-01 00:00:00', '2024-01-05 00:00:00', true, false, false, '預付代理', 0),
    ('MFA', '澳門宏達', '澳門宏達速遞', 'Macau Wang Tat Courier',
     '澳門新口岸宋玉生廣場258號', '258 Alameda Dr. Carlos d''Assumpcao, Macau',
     '澳門', '', 'MACAU', '853-2872-1188', '853-2872-1189', '', '',
     '陳國輝', '', '', 'MFA', '', '00:00', '澳門宏達速遞', '',
     '', 'CC', '陳國輝', '',
     30, '', NULL, false, 0, 0,
     '2106-03-01 00:00:00', '2024-05-01 00:00:00', true, false, false, '月結代理', 0),
    ('GLX', '環宇物流', '環宇國際物流股份有限公司', 'Globex Logistics Co., Ltd.',
     '新北市林口區文化三路一段88號', 'No. 88, Sec. 1, Wenhua 3rd Rd., Linkou, New Taipei City',
     '新北市', '臺灣', 'TAIWAN', '02-2608-1122', '02-2608-1123', '244', 'ops@globex.example.tw',
     '簡志偉', '', '', 'LNK', '', '00:00', '環宇國際物流股份有限公司', '24681357',
     '新北市林口區文化三路一段88號', 'PP', '簡志偉', '02-2608-1124',
     60, '每月10日', NULL, false, 0, 0,
     '2106-03-01 00:00:00', '2024-04-01 00:00:00', true, false, true, '同行', 0);

INSERT INTO dest (ename, cname, chname, country, state, tel, zip, areacode, stat, zone, area) VALUES
    ('TPE', '臺北市', 'TAIPEI',     'TAIWAN',    '臺灣', '02',   '100', 'N',  'TPE', 'Z1', 'A1'),
    ('NTP', '新北市', 'NEW TAIPEI', 'TAIWAN',    '臺灣', '02',   '220', 'N',  'TPE', 'Z1', 'A2'),
    ('TYN', '桃園市', 'TAOYUAN',    'TAIWAN',    '臺灣', '03',   '330', 'N',  'TYN', 'Z1', 'A2'),
    ('TXG', '臺中市', 'TAICHUNG',   'TAIWAN',    '臺灣', '04',   '400', 'C',  'TYN', 'Z2', 'A3'),
    ('KHH', '高雄市', 'KAOHSIUNG',  'TAIWAN',    '臺灣', '07',   '800', 'S',  'KHH', 'Z2', 'A3'),
    ('HUN', '花蓮縣', 'HUALIEN',    'TAIWAN',    '臺灣', '03',   '970', 'E',  'HLA', 'Z3', 'A4'),
    ('KNH', '金門縣', 'KINMEN',     'TAIWAN',    '福建', '082',  '893', 'S',  'KMA', 'Z3', 'A4'),
    ('HKG', '香港',   'HONG KONG',  'HONG KONG', '',     '852',  '',    'HK', 'HKG', 'Z4', 'A5'),
    ('MFM', '澳門',   'MACAU',      'MACAU',     '',     '853',  '',    'MO', 'MFA', 'Z4', 'A5'),
    ('SHA', '上海',   'SHANGHAI',   'CHINA',     '上海', '021',  '200000', 'CN', 'HKC', 'Z5', 'A6'),
    ('LAX', '洛杉磯', 'LOS ANGELES','USA',       'CA',   '1-213','90001',  'US', 'TPE', 'Z6', 'A6');

INSERT INTO product (no, descr, inv_en, price, unit, cndescr, class, tax_way, country) VALUES
    ('P001', '文件',     'DOCUMENTS',        0,    '份', '文件',     '文件',   '免稅', '臺灣'),
    ('P002', '成衣',     'GARMENTS',         350,  '件', '成衣',     '紡織品', '應稅', '臺灣'),
    ('P003', '烏龍茶葉', 'OOLONG TEA LEAVES', 800,  '斤', '乌龙茶叶', '食品',   '應稅', '臺灣'),
    ('P004', '電子零件', 'ELECTRONIC PARTS', 1200, '個', '电子零件', '電子',   '應稅', '臺灣');

INSERT INTO currency (cu_no, cu_name, currcur, exch, isserver) VALUES
    ('NTD', '新臺幣', 'NTD', 1.0000,  '1'),
    ('RMB', '人民幣', 'NTD', 4.3800,  '1'),
    ('USD', '美元',   'NTD', 31.5000, '1'),
    ('HKD', '港幣',   'NTD', 4.0300,  '1');

INSERT INTO cc (ccno, remark, isserver) VALUES
    ('CA', '現付',     '1'),
    ('PP', '月結',     '1'),
    ('CC', '到付',     '1'),
    ('DP', '到付月結', '1');

INSERT INTO hub (hub, station, loc_code, isserver) VALUES
    ('LAND', '島內陸運', 'C0001', '1'),
    ('AIR',  '空運快遞', 'GLX',   '1'),
    ('SEA',  '海運快遞', 'GLX',   '1');

INSERT INTO feelist (feeno, feename, way, remark) VALUES
    ('F01', '運費',       true,  ''),
    ('F02', '燃油附加費', true,  ''),
    ('F03', '代收手續費', true,  '代收款的 1%'),
    ('F11', '車輛油資',   false, ''),
    ('F12', '辦公室租金', false, '');
