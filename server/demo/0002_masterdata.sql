-- Demo master data beside the network of 0001: areas, pickup areas,
-- couriers of every station that has users, more customers (two of them
-- peer carriers), consignees, status codes, receivable and payable subjects,
-- number rules, pricing areas and zone schemes, common parameters and banks,
-- so that every table of the login download has rows for every demo login.

-- Areas named by stat.c3 and dest.areacode.
INSERT INTO area (areano, areaname) VALUES
    ('N',  '北區'),
    ('C',  '中區'),
    ('S',  '南區'),
    ('E',  '東區'),
    ('HK', '香港'),
    ('MO', '澳門'),
    ('CN', '中國大陸'),
    ('US', '美國');

-- Pickup areas; the time of dateend is the daily cut-off of pickup calls.
INSERT INTO pickuparea (pickupareano, pickupareaname, pickupareaaddress, loc_code, dateend,
                        remark, updatedate, operator) VALUES
    ('TPE-A1', '中山北區', '中山北路一至三段、林森北路、長安東路、長安西路', 'TPE',
     '1899-12-30 18:00:00', '', '2024-01-05 10:00:00', 'tpe01'),
    ('TPE-A2', '松山南京', '南京東路三至五段、復興北路、民生東路三段', 'TPE',
     '1899-12-30 18:30:00', '商辦大樓多，需登記換證', '2024-01-05 10:00:00', 'tpe01'),
    ('TPE-A3', '大同迪化', '迪化街、延平北路、承德路一至三段', 'TPE',
     '1899-12-30 17:30:00', '', '2024-01-05 10:00:00', 'tpe01'),
    ('TYN-A1', '南崁蘆竹', '南崁路、中正北路、大竹路', 'TYN',
     '1899-12-30 17:00:00', '工業區午休不收件', '2024-01-05 10:00:00', 'tyn01'),
    ('KHH-A1', '前鎮小港', '中山四路、漁港路、沿海一路、小港區各路段', 'KHH',
     '1899-12-30 17:30:00', '', '2024-01-05 10:00:00', 'khh01'),
    ('KHH-A2', '苓雅新興', '四維三路、中正一路、七賢一路、民族二路', 'KHH',
     '1899-12-30 18:00:00', '', '2024-01-05 10:00:00', 'khh01'),
    ('HKG-A1', '葵青',     '葵昌路、葵涌道、青衣路、貨櫃碼頭路', 'HKG',
     '1899-12-30 18:00:00', '', '2024-01-05 10:00:00', 'hkg01');

-- Couriers (外務) and salespeople (業務) of the stations.
INSERT INTO sector (member, name, loc_code, "group", phone, inp_iunit, inp_nunit, area,
                    pickuparea, recetype, network, operator, update_date) VALUES
    ('TPE01', '王志豪', 'TPE', '外務', '0912-556-301', 101, 201, '中山區、大同區',   'TPE-A1', 'GPRS',  'ktw', 'tpe01', '2024-01-06 09:00:00'),
    ('TPE02', '李建國', 'TPE', '外務', '0928-340-172', 101, 201, '松山區',           'TPE-A2', 'SMS',   'ktw', 'tpe01', '2024-01-06 09:00:00'),
    ('TPE03', '陳俊宏', 'TPE', '外務', '0937-118-645', 101, 201, '大同區、中正區',   'TPE-A3', 'GPRS',  'ktw', 'tpe01', '2024-01-06 09:00:00'),
    ('TPE05', '張雅琪', 'TPE', '業務', '0919-772-038', 0,   0,   '',                 NULL,     NULL,    'ktw', 'tpe01', '2024-01-06 09:00:00'),
    ('TYN01', '林家銘', 'TYN', '外務', '0955-203-817', 102, 202, '蘆竹區、大園區',   'TYN-A1', 'GPRS',  'ktw', 'tyn01', '2024-01-06 09:00:00'),
    ('TYN05', '吳淑華', 'TYN', '業務', '0986-415-290', 0,   0,   '',                 NULL,     NULL,    'ktw', 'tyn01', '2024-01-06 09:00:00'),
    ('LNK01', '周文彬', 'LNK', '外務', '0966-731-508', 0,   0,   '林口區、泰山區',   NULL,     'OTHER', 'ktw', 'lnk01', '2024-01-06 09:00:00'),
    ('KHH01', '黃志偉', 'KHH', '外務', '0918-602-447', 103, 203, '前鎮區、小港區',   'KHH-A1', 'GPRS',  'ktw', 'khh01', '2024-01-06 09:00:00'),
    ('KHH02', '蔡孟儒', 'KHH', '外務', '0932-871-163', 103, 203, '苓雅區、新興區',   'KHH-A2', 'SMS',   'ktw', 'khh01', '2024-01-06 09:00:00'),
    ('KHH05', '鄭美惠', 'KHH', '業務', '0975-264-931', 0,   0,   '',                 NULL,     NULL,    'ktw', 'khh01', '2024-01-06 09:00:00'),
    ('HQ05',  '楊淑貞', 'HQ',  '業務', '0921-480-655', 0,   0,   '',                 NULL,     NULL,    'ktw', 'admin', '2024-01-06 09:00:00'),
    ('HLA01', '游正雄', 'HLA', '外務', '0952-317-886', 0,   0,   '花蓮市、吉安鄉',   NULL,     'SMS',   'ktw', 'hla01', '2024-01-06 09:00:00'),
    ('KMA01', '許文龍', 'KMA', '外務', '0963-592-104', 0,   0,   '金城鎮、金湖鎮',   NULL,     'SMS',   'ktw', 'kma01', '2024-01-06 09:00:00'),
    ('HKG01', '陳家樂', 'HKG', '外務', '852-9341-2277', 0,  0,   '葵涌、青衣',       'HKG-A1', 'GPRS',  'khk', 'hkg01', '2024-01-06 09:00:00'),
    ('HKG05', '黃嘉欣', 'HKG', '業務', '852-6120-8834', 0,  0,   '',                 NULL,     NULL,    'khk', 'hkg01', '2024-01-06 09:00:00'),
    ('MFA01', '梁志強', 'MFA', '外務', '853-6688-1207', 0,  0,   '澳門半島、氹仔',   NULL,     'OTHER', 'khk', 'hkc01', '2024-01-06 09:00:00');

-- Regular pickups of the customers of 0001.
UPDATE cust SET pickuparea = 'TPE-A2', sector = 'TPE02', account = 'TPE05',
                remark5 = '收件請走B1貨梯，17:30後請電話聯絡'
 WHERE clno = 'C0001';
UPDATE cust SET pickuparea = 'KHH-A2', sector = 'KHH02', account = 'KHH05' WHERE clno = 'C0002';
UPDATE cust SET pickuparea = 'TYN-A1', sector = 'TYN01', account = 'TYN05' WHERE clno = 'C0003';

-- More customers: one of the head office, one in Hong Kong, and two peer
-- carriers (isagent) that hand parcels over at receiving.
INSERT INTO cust (clno, cname, chname, ename1, caddr, enaddr1, city, state, country,
                  phone, faxno, post_dist, email, ctc_sale, account, sector, loc_code, pickuparea,
                  dayofweek, redytime, invtitle, invno, invaddr, bill_cycle, ctc_acc, enaddr2,
                  payterm, paydate, discnt, quotype, balance, balance1,
                  susp_date, agree_date, isagent, iscommon, isinvoice, remark, remark5, lano)
VALUES
    ('C0004', '大安文具', '大安文具行', 'Da-An Stationery',
     '臺北市大同區迪化街一段72號', 'No. 72, Sec. 1, Dihua St., Datong Dist., Taipei City',
     '臺北市', '臺灣', 'TAIWAN', '02-2553-7180', '02-2553-7181', '103', 'daan@stationery.example.tw',
     '林美玉', 'TPE05', 'TPE03', 'TPE', 'TPE-A3', '1-2-3-4-5- - ', '15:00', '大安文具行', '38475921',
     '臺北市大同區迪化街一段72號', 'CA', '', '',
     0, '', NULL, false, 0, 0,
     '2106-03-01 00:00:00', '2024-02-20 00:00:00', false, false, true, '', '', 0),
    ('C0005', '竹科晶創', '竹科晶創股份有限公司', 'Chucore Semiconductor Inc.',
     '新竹市東區力行一路8號', 'No. 8, Lixing 1st Rd., East Dist., Hsinchu City',
     '新竹市', '臺灣', 'TAIWAN', '03-578-6600', '03-578-6601', '300', 'logistics@chucore.example.tw',
     '蕭宇翔', 'TYN05', 'TYN01', 'TYN', NULL, '1-2-3-4-5- - ', '16:30', '竹科晶創股份有限公司', '70351846',
     '新竹市東區力行一路8號', 'PP', '賴怡如', '03-578-6610',
     60, '每月5日', NULL, true, 200000, 0,
     '2106-03-01 00:00:00', '2024-03-01 00:00:00', false, false, true, '月結大客戶', '', 0),
    ('C0006', '前鎮水產', '前鎮冷凍水產有限公司', 'Chien Chen Frozen Seafood Co., Ltd.',
     '高雄市前鎮區漁港中二路3號', 'No. 3, Yugang Middle 2nd Rd., Qianzhen Dist., Kaohsiung City',
     '高雄市', '臺灣', 'TAIWAN', '07-821-4455', '07-821-4456', '806', '',
     '許志明', 'KHH05', 'KHH01', 'KHH', 'KHH-A1', '1- -3- -5-6- ', '09:00', '前鎮冷凍水產有限公司', '24830917',
     '高雄市前鎮區漁港中二路3號', 'CA', '', '',
     0, '', NULL, false, 0, 0,
     '2106-03-01 00:00:00', '2024-03-15 00:00:00', false, false, true, '冷凍貨需保冷箱', '冷凍貨請備保冷箱', 0),
    ('C0007', '宏遠建設', '宏遠建設股份有限公司', 'Hongyuan Construction Co., Ltd.',
     '臺北市中山區民生東路二段145號10樓', '10F., No. 145, Sec. 2, Minsheng E. Rd., Taipei City',
     '臺北市', '臺灣', 'TAIWAN', '02-2508-6600', '02-2508-6601', '104', 'admin@hongyuan.example.tw',
     '江雅惠', 'HQ05', '', 'HQ', NULL, '', '00:00', '宏遠建設股份有限公司', '53019682',
     '臺北市中山區民生東路二段145號10樓', 'PP', '江雅惠', '02-2508-6610',
     30, '每月20日', NULL, true, 80000, 0,
     '2106-03-01 00:00:00', '2024-01-10 00:00:00', false, false, true, '總公司直客', '', 0),
    ('C0008', '港豐貿易', '港豐貿易有限公司', 'Kong Fung Trading Ltd.',
     '香港葵涌葵豐街33號葵涌工業中心8樓', '8/F, 33 Kwai Fung Crescent, Kwai Chung, N.T.',
     '香港', '', 'HONG KONG', '852-2420-3388', '852-2420-3389', '', 'ship@kongfung.example.hk',
     '何志偉', 'HKG05', 'HKG01', 'HKG', 'HKG-A1', '1-2-3-4-5-6- ', '14:00', '港豐貿易有限公司', '',
     '', 'PP', '何志偉', '852-2420-3390',
     30, '每月月底', NULL, true, 50000, 0,
     '2106-03-01 00:00:00', '2024-04-01 00:00:00', false, false, false, '', '', 0),
    ('A0001', '東北角速遞', '東北角速遞有限公司', 'Northeast Cape Express Co., Ltd.',
     '新北市瑞芳區明燈路三段8號', 'No. 8, Sec. 3, Mingdeng Rd., Ruifang Dist., New Taipei City',
     '新北市', '臺灣', 'TAIWAN', '02-2497-1123', '02-2497-1124', '224', 'ops@necape.example.tw',
     '簡文傑', '', '', 'TPE', NULL, '', '00:00', '東北角速遞有限公司', '42753190',
     '新北市瑞芳區明燈路三段8號', 'PP', '簡文傑', '02-2497-1125',
     30, '每月10日', NULL, false, 0, 0,
     '2106-03-01 00:00:00', '2024-02-01 00:00:00', true, false, true, '同行交貨', '', 0),
    ('A0002', '嘉南物流', '嘉南物流股份有限公司', 'Chianan Logistics Co., Ltd.',
     '臺南市永康區中正南路205號', 'No. 205, Zhongzheng S. Rd., Yongkang Dist., Tainan City',
     '臺南市', '臺灣', 'TAIWAN', '06-203-5577', '06-203-5578', '710', 'dispatch@chianan.example.tw',
     '王建志', '', '', 'KHH', NULL, '', '00:00', '嘉南物流股份有限公司', '86024513',
     '臺南市永康區中正南路205號', 'PP', '王建志', '06-203-5579',
     30, '每月10日', NULL, false, 0, 0,
     '2106-03-01 00:00:00', '2024-02-01 00:00:00', true, false, true, '同行交貨', '', 0);

-- Consignees the customers ship to; enaddr2 is the station that keeps them.
INSERT INTO consin (id, unifyno, consin, consinee, tel, cnaddr, enconsin1, enaddr2, enaddr3,
                    city, state, country, zip, update_date, update_name, last_date, last_num) VALUES
    ('C0001', '22099131', '聯創精密股份有限公司', '郭淑娟', '04-2359-8100',
     '臺中市西屯區工業區一路68號', 'LIANCHUANG PRECISION CO., LTD.', 'TPE',
     'NO. 68, GONGYEQU 1ST RD., XITUN DIST., TAICHUNG CITY', '臺中市', '臺灣', 'TAIWAN', '407',
     '2024-03-02 11:20:00', 'tpe01', '2024-05-14 15:42:00', 12),
    ('C0001', '瑞昇高雄', '瑞昇電子高雄辦事處', '蘇建華', '07-335-2201',
     '高雄市苓雅區四維四路7號9樓', 'RUISHENG ELECTRONICS KAOHSIUNG OFFICE', 'TPE',
     '9F., NO. 7, SIWEI 4TH RD., LINGYA DIST., KAOHSIUNG CITY', '高雄市', '臺灣', 'TAIWAN', '802',
     '2024-03-02 11:25:00', 'tpe01', '2024-05-20 10:05:00', 31),
    ('C0002', '茶香坊', '茶香坊茶藝館', '黃麗珠', '02-2321-5566',
     '臺北市中正區永康街10號', 'CHA XIANG FANG TEA HOUSE', 'KHH',
     'NO. 10, YONGKANG ST., ZHONGZHENG DIST., TAIPEI CITY', '臺北市', '臺灣', 'TAIWAN', '100',
     '2024-03-10 09:40:00', 'khh01', '2024-05-18 16:12:00', 7),
    ('C0004', '*', '*', '吳先生', '0933-456-120',
     '新北市板橋區文化路一段188號', '*', 'TPE', '*', '新北市', '臺灣', 'TAIWAN', '220',
     '2024-04-01 14:00:00', 'tpe01', '2024-04-01 14:00:00', 1),
    ('C0008', 'SZKF', '深圳港豐倉庫', '劉偉', '86-755-2588-3301',
     '深圳市寶安區福永街道鳳凰工業區12棟', 'KONG FUNG SHENZHEN WAREHOUSE', 'HKG',
     'BLDG 12, FENGHUANG INDUSTRIAL ZONE, FUYONG, BAO''AN, SHENZHEN', 'SHENZHEN', '廣東', 'CHINA', '518103',
     '2024-04-12 10:30:00', 'hkg01', '2024-05-21 11:00:00', 5);

-- Status and problem codes.  The scan and sign-off statuses are shared by
-- every network (iscommon); the others are this network's own.
INSERT INTO prob (id, reason, ereason, status, iscommon, operator, update_date) VALUES
    ('W01', '地址不詳',     'ADDRESS INCOMPLETE',          '問題狀態', false, 'admin', '2024-01-08 09:00:00'),
    ('W02', '收件人拒收',   'REFUSED BY CONSIGNEE',        '問題狀態', false, 'admin', '2024-01-08 09:00:00'),
    ('W03', '電話無人接聽', 'NO ANSWER AT PHONE',          '問題狀態', false, 'admin', '2024-01-08 09:00:00'),
    ('W04', '貨件破損',     'SHIPMENT DAMAGED',            '問題狀態', false, 'admin', '2024-01-08 09:00:00'),
    ('W05', '海關查驗',     'HELD FOR CUSTOMS INSPECTION', '問題狀態', false, 'admin', '2024-01-08 09:00:00'),
    ('K01', '已取件',       'PICKED UP',                   '取件狀態', false, 'admin', '2024-01-08 09:00:00'),
    ('R01', '預約取件',     'PICKUP BOOKED',               '預約狀態', false, 'admin', '2024-01-08 09:00:00'),
    ('D01', '改派地址',     'REDIRECTED',                  '派件狀態', false, 'admin', '2024-01-08 09:00:00'),
    ('PU',  '收件入庫',     'RECEIVED',                    '掃描狀態', true,  'admin', '2024-01-08 09:00:00'),
    ('DF',  '出貨',         'DEPARTED',                    '掃描狀態', true,  'admin', '2024-01-08 09:00:00'),
    ('AF',  '到件',         'ARRIVED',                     '掃描狀態', true,  'admin', '2024-01-08 09:00:00'),
    ('OD',  '派件',         'OUT FOR DELIVERY',            '掃描狀態', true,  'admin', '2024-01-08 09:00:00'),
    ('OK',  '簽收',         'DELIVERED',                   '簽收狀態', true,  'admin', '2024-01-08 09:00:00');

-- Receivable and payable subjects; way true is a debit subject.  The
-- "衝運費餘額" subjects are the ones discounts are booked under.
INSERT INTO arded (no, name, way, type, remark, operator, update_date) VALUES
    ('D01', '運費折讓',       false, '衝運費餘額', '月結客戶運費折讓',   'tpc01', '2024-01-09 10:00:00'),
    ('D02', '到付壞帳沖銷',   false, '衝運費餘額', '收不回之到付運費',   'tpc01', '2024-01-09 10:00:00'),
    ('D03', '運費補收',       true,  '衝運費餘額', '重量複核後補收',     'tpc01', '2024-01-09 10:00:00'),
    ('R01', '應收運費',       true,  '應收',       '',                   'tpc01', '2024-01-09 10:00:00'),
    ('R02', '應收代收貨款',   true,  '應收',       '',                   'tpc01', '2024-01-09 10:00:00'),
    ('P01', '應付代理派送費', false, '應付',       '代理站點派送成本',   'tpc01', '2024-01-09 10:00:00'),
    ('P02', '應付轉運費',     false, '應付',       '同行轉運',           'tpc01', '2024-01-09 10:00:00');

-- Number rules: child waybills "K" + 10 digits; flight numbers of three
-- carriers; master air waybills by airline prefix, optionally written with
-- "MAWB" in front; customs codes are not checked.
INSERT INTO valid_str (type, isvalid, fix_start, length, fix_str, first_add) VALUES
    ('CHILDJOBNO',    true,  1, 11, 'K',   ''),
    ('FLIGHT_NO',     true,  1, 6,  'CI',  ''),
    ('FLIGHT_NO',     true,  1, 6,  'BR',  ''),
    ('FLIGHT_NO',     true,  1, 5,  'CX',  ''),
    ('FLIGHT_MANINO', true,  1, 11, '297', 'MAWB'),
    ('FLIGHT_MANINO', true,  1, 11, '695', 'MAWB'),
    ('FLIGHT_MANINO', true,  1, 11, '160', 'MAWB'),
    ('INOUCODE',      false, 1, 0,  '',    '');

-- Pricing areas: Z for the stations' zones (dest.zone), A for the couriers'
-- (dest.area).
INSERT INTO area_quote (areacode, areaname) VALUES
    ('Z1', '北部'),
    ('Z2', '中南部'),
    ('Z3', '東部及離島'),
    ('Z4', '港澳'),
    ('Z5', '中國大陸'),
    ('Z6', '美洲'),
    ('A1', '臺北市區'),
    ('A2', '北部近郊'),
    ('A3', '中南部'),
    ('A4', '東部及離島'),
    ('A5', '港澳'),
    ('A6', '海外');

-- Zone schemes and their areas.
INSERT INTO quote_area (quoteno, quotename, remark, loc_code, userid) VALUES
    ('TWZ', '臺灣站點批價分區', '站點間結算', 'HQ',  'admin'),
    ('TWA', '臺灣外務批價分區', '外務收派件', 'HQ',  'admin'),
    ('HKZ', '香港批價分區',     '',           'HKC', 'hkc01');

INSERT INTO hub_area (hub, area, areaname, operator) VALUES
    ('TWZ', 'Z1', '北部',       'admin'),
    ('TWZ', 'Z2', '中南部',     'admin'),
    ('TWZ', 'Z3', '東部及離島', 'admin'),
    ('TWZ', 'Z4', '港澳',       'admin'),
    ('TWZ', 'Z5', '中國大陸',   'admin'),
    ('TWZ', 'Z6', '美洲',       'admin'),
    ('TWA', 'A1', '臺北市區',   'admin'),
    ('TWA', 'A2', '北部近郊',   'admin'),
    ('TWA', 'A3', '中南部',     'admin'),
    ('TWA', 'A4', '東部及離島', 'admin'),
    ('TWA', 'A5', '港澳',       'admin'),
    ('TWA', 'A6', '海外',       'admin'),
    ('HKZ', 'Z4', '港澳',       'hkc01'),
    ('HKZ', 'Z5', '中國大陸',   'hkc01'),
    ('HKZ', 'Z6', '美洲',       'hkc01');

-- Common parameters: collected amounts are in NTD except for the stations
-- that settle with the Hong Kong centre; the price type of customer quotes.
INSERT INTO common (typeno, valid_typeno, valid_value, param, remark) VALUES
    ('COD_CHARGE_CUR', '1OTHER',  '',    'NTD', '代收貨款預設幣別'),
    ('COD_CHARGE_CUR', 'STAT_CW', 'HKC', 'HKD', '香港結算站點'),
    ('CC_CHARGE_CUR',  '1OTHER',  '',    'NTD', '到付運費預設幣別'),
    ('CC_CHARGE_CUR',  'STAT_CW', 'HKC', 'HKD', '香港結算站點'),
    ('QUOTE_CLNO_PP',  '1OTHER',  '',    '1',   '客戶報價批價方式');

INSERT INTO banks (bank_no, bank_nam, bank_acc, balance) VALUES
    ('BOT',  '臺灣銀行中山分行',       '041-001-23456-7',  1285400.00),
    ('FCB',  '第一商業銀行民生分行',   '162-10-088231',     356720.50),
    ('CTBC', '中國信託商業銀行前鎮分行', '5405-4012-7788',  218930.00),
    ('HSBC', '滙豐銀行葵涌分行',       '652-318477-838',    94210.00);
