-- More of the consignee book: receivers of the customers of 0001 and 0002
-- at the stations that keep them (enaddr2), enough to try the book's
-- searches and the pickers.
--
-- * TPE, KHH, TYN, HQ, HKG and HLA each keep receivers of their customers;
--   a clerk of one of them finds only those, a finance centre or an
--   administrator finds every one.
-- * The phone 02-2700-8899 belongs to receivers of two customers (C0001 at
--   TPE, C0005 at TYN): the waybill's phone picker lists both.
-- * 林雅婷 of C0003 has two phones, each its own receiver.
-- * Receivers added with empty optional boxes carry "*" as the book's add
--   dialog stores them; two overseas receivers carry the second English
--   name and the English address lines the print-job picker fills in.
INSERT INTO consin (id, unifyno, consin, consinee, tel, cnaddr, enconsin1, enconsin2, enaddr1, enaddr2,
                    enaddr3, city, state, country, zip, update_date, update_name, last_date, last_num) VALUES
    -- Taipei Zhongshan (TPE)
    ('C0001', '信義科技', '信義科技股份有限公司', '周志豪', '02-2700-8899',
     '臺北市大安區敦化南路二段76號12樓', 'XINYI TECHNOLOGY CO., LTD.', NULL, NULL, 'TPE',
     '12F., NO. 76, SEC. 2, DUNHUA S. RD., DA''AN DIST., TAIPEI', '臺北市', '臺灣', 'TAIWAN', '106',
     '2024-04-08 10:15:00', 'tpe01', '2024-05-22 14:30:00', 9),
    ('C0001', '86213574', '北投精工有限公司', '何佳蓉', '02-2891-4420',
     '臺北市北投區大業路452號', 'BEITOU PRECISION CO., LTD.', NULL, NULL, 'TPE',
     'NO. 452, DAYE RD., BEITOU DIST., TAIPEI CITY', '臺北市', '臺灣', 'TAIWAN', '112',
     '2024-04-09 16:40:00', 'tpe01', NULL, 0),
    ('C0004', '文華書局', '文華書局', '張文華', '02-2362-1185',
     '臺北市中正區羅斯福路三段244號', '*', NULL, NULL, 'TPE', '*', '*', '*', 'TAIWAN', '100',
     '2024-04-15 09:05:00', 'tpe01', '2024-05-06 11:20:00', 3),
    ('A0001', '*', '*', '簡先生', '0928-612-307',
     '新北市瑞芳區濱海路160號', '*', NULL, NULL, 'TPE', '*', '*', '*', '', '224',
     '2024-04-20 13:50:00', 'cs01', NULL, 0),
    -- Kaohsiung Qianzhen (KHH)
    ('C0002', '茶禾台中', '青禾茶業台中門市', '林怡君', '04-2301-7765',
     '臺中市西區公益路168號', 'QINGHE TEA TAICHUNG STORE', NULL, NULL, 'KHH',
     'NO. 168, GONGYI RD., WEST DIST., TAICHUNG CITY', '臺中市', '臺灣', 'TAIWAN', '403',
     '2024-03-18 10:00:00', 'khh01', '2024-05-19 09:45:00', 6),
    ('C0006', '海鮮王', '海鮮王餐廳', '陳國棟', '02-2596-3318',
     '臺北市中山區民族東路410巷2弄18號', 'SEAFOOD KING RESTAURANT', NULL, NULL, 'KHH',
     'NO. 18, ALY. 2, LN. 410, MINZU E. RD., TAIPEI CITY', '臺北市', '臺灣', 'TAIWAN', '104',
     '2024-03-22 15:30:00', 'khh01', '2024-05-21 17:05:00', 24),
    ('C0006', '鮮之味', '鮮之味生鮮超市', '吳淑貞', '03-422-8810',
     '桃園市中壢區中華路二段501號', 'XIANZHIWEI FRESH MARKET', NULL, NULL, 'KHH',
     'NO. 501, SEC. 2, ZHONGHUA RD., ZHONGLI DIST., TAOYUAN CITY', '桃園市', '臺灣', 'TAIWAN', '320',
     '2024-03-25 08:50:00', 'khh01', '2024-05-17 08:10:00', 11),
    ('A0002', '嘉南台南', '嘉南物流台南倉', '王建志', '06-203-5580',
     '臺南市永康區中正南路207號', 'CHIANAN LOGISTICS TAINAN WAREHOUSE', NULL, NULL, 'KHH',
     'NO. 207, ZHONGZHENG S. RD., YONGKANG DIST., TAINAN CITY', '臺南市', '臺灣', 'TAIWAN', '710',
     '2024-04-02 11:00:00', 'khh01', NULL, 0),
    -- Taoyuan hub (TYN)
    ('C0003', '衣坊', '衣坊服飾有限公司', '林雅婷', '02-2931-5562',
     '臺北市文山區羅斯福路六段142號', 'YIFANG APPAREL CO., LTD.', NULL, NULL, 'TYN',
     'NO. 142, SEC. 6, ROOSEVELT RD., WENSHAN DIST., TAIPEI CITY', '臺北市', '臺灣', 'TAIWAN', '116',
     '2024-03-12 14:20:00', 'tyn01', '2024-05-20 16:00:00', 15),
    ('C0003', '衣坊', '衣坊服飾有限公司', '林雅婷', '0912-558-231',
     '臺北市文山區羅斯福路六段142號', 'YIFANG APPAREL CO., LTD.', NULL, NULL, 'TYN',
     'NO. 142, SEC. 6, ROOSEVELT RD., WENSHAN DIST., TAIPEI CITY', '臺北市', '臺灣', 'TAIWAN', '116',
     '2024-03-12 14:22:00', 'tyn01', '2024-04-28 10:10:00', 2),
    ('C0005', '晶創竹北', '竹科晶創竹北廠', '蕭宇翔', '03-658-1200',
     '新竹縣竹北市台元街36號', 'CHUCORE SEMICONDUCTOR ZHUBEI FAB', NULL, NULL, 'TYN',
     'NO. 36, TAIYUAN ST., ZHUBEI CITY, HSINCHU COUNTY', '竹北市', '臺灣', 'TAIWAN', '302',
     '2024-03-28 09:30:00', 'tyn01', '2024-05-23 13:15:00', 38),
    ('C0005', '信義科技', '信義科技股份有限公司', '周志豪', '02-2700-8899',
     '臺北市大安區敦化南路二段76號12樓', 'XINYI TECHNOLOGY CO., LTD.', NULL, NULL, 'TYN',
     '12F., NO. 76, SEC. 2, DUNHUA S. RD., DA''AN DIST., TAIPEI', '臺北市', '臺灣', 'TAIWAN', '106',
     '2024-03-29 10:45:00', 'tyn01', '2024-05-15 15:40:00', 4),
    ('C0005', 'PENANG', '晶創檳城分公司', 'Tan Wei Ming', '60-4-643-8800',
     '*', 'CHUCORE SEMICONDUCTOR', '(PENANG) SDN. BHD.', 'PLOT 88, BAYAN LEPAS FIZ PHASE 4', 'TYN',
     'BAYAN LEPAS', 'PENANG', 'PULAU PINANG', 'MALAYSIA', '11900',
     '2024-04-11 17:10:00', 'tyn01', '2024-05-10 09:00:00', 3),
    -- Head office (HQ)
    ('C0007', '宏遠工地', '宏遠建設內湖工地', '江雅惠', '02-2627-1590',
     '臺北市內湖區瑞光路513巷22號', 'HONGYUAN CONSTRUCTION NEIHU SITE', NULL, NULL, 'HQ',
     'NO. 22, LN. 513, RUIGUANG RD., NEIHU DIST., TAIPEI CITY', '臺北市', '臺灣', 'TAIWAN', '114',
     '2024-01-16 10:30:00', 'admin', '2024-05-02 10:00:00', 5),
    -- Hong Kong Kwai Chung (HKG)
    ('C0008', 'KFSG', '港豐新加坡', 'Lim Siew Ling', '65-6861-2233',
     '*', 'KONG FUNG TRADING', '(SINGAPORE) PTE. LTD.', '10 ANSON ROAD #21-02', 'HKG',
     'INTERNATIONAL PLAZA', 'SINGAPORE', '', 'SINGAPORE', '079903',
     '2024-04-18 15:00:00', 'hkg01', '2024-05-16 12:30:00', 2),
    -- Hualien agent (HLA)
    ('HLA', '太魯閣', '太魯閣民宿', '高秀英', '03-861-0233',
     '花蓮縣秀林鄉富世村民享12號', '*', NULL, NULL, 'HLA', '*', '花蓮縣', '臺灣', 'TAIWAN', '972',
     '2024-02-05 09:20:00', 'hla01', '2024-04-30 10:40:00', 2);
