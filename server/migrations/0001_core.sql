CREATE EXTENSION IF NOT EXISTS pgcrypto;

-- Core schema: network settings, stations, users, menu rights and the small
-- master tables every workstation downloads at login.
--
-- Codes are compared without regard to case, so each code the program looks
-- up gets a unique index on upper(code) beside its key.  Network codes are
-- kept in lower case: the client lower-cases the company's network code at
-- login and then compares it with stations, users and the company row, so a
-- stored upper-case code would silently match nothing.

-- One row per network (edition): names, invoice data and operating switches.
CREATE TABLE company (
    network        varchar(20)  PRIMARY KEY CHECK (network = lower(network)),
    cname          varchar(60)  NOT NULL,
    ename          varchar(100),
    caddr          varchar(100),
    eaddr          varchar(100),
    tel            varchar(30),
    fax            varchar(30),
    guina          varchar(60),          -- invoice title
    guino          varchar(20),          -- tax number
    guiaddr        varchar(100),         -- invoice address
    url            varchar(100),         -- tax registration number on the company dialog
    email          varchar(60),
    ip             varchar(100),
    ipbak          varchar(100),
    cnetbak        boolean      NOT NULL DEFAULT false,
    jobchk         boolean      NOT NULL DEFAULT false,
    m              integer      NOT NULL DEFAULT 0,
    n              integer      NOT NULL DEFAULT 0,
    sametime       boolean      NOT NULL DEFAULT false,
    ismanisql      boolean      NOT NULL DEFAULT false,  -- shipping scans checked against waybills
    ismaniarrive   boolean      NOT NULL DEFAULT false,  -- arrival scans checked against shipping
    ismanisend     boolean      NOT NULL DEFAULT false,  -- delivery scans checked against waybills
    iscenter       boolean      NOT NULL DEFAULT false,  -- this network is the network centre
    isweigproduct  boolean      NOT NULL DEFAULT false,  -- product kind follows from the weight
    doxweig        numeric(9,3) NOT NULL DEFAULT 0,      -- weight limit of documents (kg)
    cur            varchar(10),                          -- default currency
    ftppass        varchar(10),                          -- collect-charge currency
    isupgrape      boolean      NOT NULL DEFAULT false,  -- automatic upgrade switched on
    currversion    varchar(20),                          -- program version the network wants
    c1             varchar(200),                         -- upgrade program
    c2             varchar(200),                         -- web tracking address
    c3             varchar(20),                          -- network-centre station code
    c4             varchar(20),                          -- "", "1" or "2": mode switch
    c5             varchar(200),
    c6             varchar(200),
    n1             numeric(12,2) NOT NULL DEFAULT 0,     -- network-centre collect limit
    n2             numeric(12,2) NOT NULL DEFAULT 0,     -- 1: show the latest messages at login
    n3             numeric(12,2) NOT NULL DEFAULT 0      -- look-back days of those messages
);

-- Stations: own stations ("0", "1", "4"), finance centres ("2"), agent
-- stations ("3"), head office ("5"), other ("6").  balance is the station's
-- network code, c2 the finance centre it settles with (a centre names
-- itself), c3 its area.
CREATE TABLE stat (
    stano               varchar(20)   PRIMARY KEY,
    station             varchar(30)   NOT NULL,
    balance             varchar(20)   CHECK (balance = lower(balance)),
    stattype            varchar(1)    NOT NULL DEFAULT '0'
                                      CHECK (stattype IN ('0', '1', '2', '3', '4', '5', '6')),
    dest                varchar(20),
    isnetwork           boolean       NOT NULL DEFAULT false,
    c2                  varchar(20),
    c3                  varchar(20),
    n1                  integer       NOT NULL DEFAULT 0,  -- receiving cost file
    n2                  integer       NOT NULL DEFAULT 0,  -- delivery cost file
    send_director       varchar(30),
    send_director_hand  varchar(30),
    c1                  varchar(30),                       -- enquiry clerk
    send_tel            varchar(30),
    send_fax            varchar(30),
    send_time           varchar(20),
    iswww               boolean       NOT NULL DEFAULT false,
    isreturn            boolean       NOT NULL DEFAULT false,
    istoday             boolean       NOT NULL DEFAULT false,
    iscc                boolean       NOT NULL DEFAULT false,
    iscod               boolean       NOT NULL DEFAULT false,
    ccc_charge          numeric(12,2) NOT NULL DEFAULT 0,  -- freight-collect limit
    ccod_charge         numeric(12,2) NOT NULL DEFAULT 0,  -- cash-on-delivery limit
    remark              varchar(200),
    list                varchar(4000),                     -- places not served the same day
    send_area           varchar(4000),
    send_area_no        varchar(4000),
    cur1                varchar(10),                       -- home currency
    isupdown            boolean       NOT NULL DEFAULT false,
    operator            varchar(20),
    update_date         timestamp     DEFAULT localtimestamp(0)
);
CREATE UNIQUE INDEX stat_stano_upper ON stat (upper(stano));
-- The station editor refuses a second station of the same name.
CREATE UNIQUE INDEX stat_station_upper ON stat (upper(station));
CREATE INDEX stat_balance ON stat (balance);
CREATE INDEX stat_c2 ON stat (upper(c2));

-- Users.  passwd holds a bcrypt hash of the scrambled password the client
-- sends; the trigger below turns whatever a writer stores into that hash.
CREATE TABLE staff (
    userid   varchar(20)  PRIMARY KEY,
    name     varchar(30)  NOT NULL,
    passwd   varchar(100) CHECK (passwd IS NULL OR passwd = '' OR passwd ~ '^\$2[abxy]\$'),
    ns_code  varchar(20),                 -- station code
    station  varchar(30),                 -- station name
    dept     varchar(20),
    "group"  varchar(30),                 -- a group column of stagg_kestrova
    group1   varchar(20) CHECK (group1 = lower(group1)),  -- network code
    level    boolean      NOT NULL DEFAULT false,         -- false: the account may not log in
    remark   varchar(200),
    remark1  varchar(200),
    remark2  varchar(200)
);
CREATE UNIQUE INDEX staff_userid_upper ON staff (upper(userid));
CREATE INDEX staff_group1 ON staff (group1);

-- Every write path (user list, password change, loaders) stores the text the
-- client sends; hash it here so no path can leave it readable.  A value that
-- already is a bcrypt hash is kept, so rewriting a row unchanged keeps its
-- password.  NULL or empty means "no password": nobody can log in with it.
CREATE FUNCTION staff_hash_passwd() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF new.passwd IS NOT NULL AND new.passwd <> '' AND new.passwd !~ '^\$2[abxy]\$' THEN
        new.passwd := crypt(new.passwd, gen_salt('bf', 10));
    END IF;
    RETURN new;
END
$$;

CREATE TRIGGER staff_hash_passwd
    BEFORE INSERT OR UPDATE OF passwd ON staff
    FOR EACH ROW EXECUTE FUNCTION staff_hash_passwd();

-- Menu rights: one row per governed menu item ("N" || item_id), one Boolean
-- column per user group, named after the group.  The group dialogs add and
-- drop those columns at run time; ADMIN and ADMIN_AREA are the two groups
-- the program protects.  item_id is text on purpose: ordered as text, the
-- rows come out in menu-tree order (1, 10, 101 … 2, 201, 2021 …), which the
-- rights tree is built from.
CREATE TABLE stagg_kestrova (
    item_id       varchar(20) PRIMARY KEY,
    item_name     varchar(30),
    item_num      integer     NOT NULL DEFAULT 1,  -- level in the menu, 1 = top menu
    "ADMIN"       boolean     NOT NULL DEFAULT false,
    "ADMIN_AREA"  boolean     NOT NULL DEFAULT false
);

-- Customers.  An agent station's own account carries the station code as
-- clno; its quotype, balance and balance1 drive the prepaid check.
CREATE TABLE cust (
    clno        varchar(20)   PRIMARY KEY,
    cname       varchar(20),
    cname1      varchar(60),
    chname      varchar(60),
    ename1      varchar(60),
    ename2      varchar(60),                    -- user id of the last change
    caddr       varchar(60),
    enaddr1     varchar(60),
    enaddr2     varchar(30),                    -- accounting telephone
    city        varchar(30),
    state       varchar(30),
    country     varchar(30),
    phone       varchar(30),
    faxno       varchar(30),
    post_dist   varchar(30),
    email       varchar(30),
    ctc_sale    varchar(30),
    account     varchar(30),                    -- sales representative (sector.member)
    sector      varchar(20),                    -- pickup courier (sector.member)
    loc_code    varchar(20),                    -- station the customer belongs to
    pickuparea  varchar(20),
    dayofweek   varchar(20),
    redytime    varchar(10),
    invtitle    varchar(60),
    invno       varchar(30),
    invaddr     varchar(60),
    bill_cycle  varchar(10),                    -- "CA", "PP" or "CC"
    ctc_acc     varchar(20),
    payterm     numeric(9,0)  NOT NULL DEFAULT 0,
    paydate     varchar(14),
    discnt      numeric(9,0),                   -- quote file for sending; NULL when none
    discnt_out  numeric(9,0),                   -- quote file for deliveries; NULL when none
    quotype     boolean       NOT NULL DEFAULT false,
    balance     numeric(12,2) NOT NULL DEFAULT 0,  -- credit limit / prepaid minimum
    balance1    numeric(12,2) NOT NULL DEFAULT 0,  -- running balance / money paid in
    susp_date   timestamp,
    agree_date  timestamp,
    isagent     boolean       NOT NULL DEFAULT false,
    iscommon    boolean       NOT NULL DEFAULT false,
    isinvoice   boolean       NOT NULL DEFAULT false,
    remark      varchar(60),
    remark5     varchar(200),
    lano        integer       NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX cust_clno_upper ON cust (upper(clno));
CREATE INDEX cust_loc_code ON cust (upper(loc_code));

-- Destinations; ename is the code, cname the Chinese and chname the English
-- name.
CREATE TABLE dest (
    ename     varchar(20) PRIMARY KEY,
    cname     varchar(30) NOT NULL,
    chname    varchar(30),
    country   varchar(30),
    state     varchar(30),
    tel       varchar(30),
    zip       varchar(30),
    areacode  varchar(20),
    stat      varchar(20),                      -- station serving the destination
    zone      varchar(30),                      -- pricing zone for stations
    area      varchar(30)                       -- pricing zone for couriers
);
CREATE UNIQUE INDEX dest_ename_upper ON dest (upper(ename));
-- The destination editor refuses a second destination of the same name.
CREATE UNIQUE INDEX dest_cname_upper ON dest (upper(cname));

-- Goods names (customs descriptions).
CREATE TABLE product (
    no        varchar(20)   PRIMARY KEY,
    descr     varchar(60)   NOT NULL,
    inv_en    varchar(60),
    price     numeric(12,2) NOT NULL DEFAULT 0,
    unit      varchar(10),
    cndescr   varchar(60),
    class     varchar(20),
    tax_way   varchar(20),
    country   varchar(30)
);
CREATE UNIQUE INDEX product_no_upper ON product (upper(no));

-- Currencies with their rate to the home currency currcur.  isserver here
-- and in cc and hub is "1" for rows edited on this system, "2" or "3" for
-- rows kept by other programs.
CREATE TABLE currency (
    cu_no     varchar(10)   PRIMARY KEY,
    cu_name   varchar(30),
    currcur   varchar(10),
    exch      numeric(12,4) NOT NULL DEFAULT 0,
    isserver  varchar(1)
);
CREATE UNIQUE INDEX currency_cu_no_upper ON currency (upper(cu_no));

-- Payment kinds ("CA", "PP", "CC", "DP").
CREATE TABLE cc (
    ccno      varchar(10)  PRIMARY KEY,
    remark    varchar(30),
    isserver  varchar(1)
);
CREATE UNIQUE INDEX cc_ccno_upper ON cc (upper(ccno));

-- Routes and service types; waybills carry the code in 10 characters.
CREATE TABLE hub (
    hub       varchar(10)  PRIMARY KEY,
    station   varchar(30),
    loc_code  varchar(20),                      -- customer code
    isserver  varchar(1)
);
CREATE UNIQUE INDEX hub_hub_upper ON hub (upper(hub));

-- Fee names, used as ledger accounts; way true is the income side.
CREATE TABLE feelist (
    id       integer      GENERATED BY DEFAULT AS IDENTITY UNIQUE,
    feeno    varchar(20)  PRIMARY KEY,
    feename  varchar(50)  NOT NULL,
    way      boolean      NOT NULL DEFAULT false,
    remark   varchar(200)
);
CREATE UNIQUE INDEX feelist_feeno_upper ON feelist (upper(feeno));

-- The governed menu items.  ADMIN may use all of them from the start, so a
-- new installation has one group that can set up the others.
INSERT INTO stagg_kestrova (item_id, item_name, item_num) VALUES
    ('1', '基本資料設定', 1),
    ('10', '用戶組管理', 2),
    ('101', '留言板', 2),
    ('102', '查看留言', 2),
    ('103', '公司基本資料設置', 2),
    ('104', '路線資料', 2),
    ('105', '收件人資料', 2),
    ('106', '系統監控', 2),
    ('107', '費用列表', 2),
    ('108', '派件區域', 2),
    ('109', '區域資料', 2),
    ('11', '外務員資料', 2),
    ('116', '銀行資料', 2),
    ('117', '匯率資料', 2),
    ('12', '客戶資料', 2),
    ('121', '客戶資料管理', 3),
    ('122', '客戶資料查詢', 3),
    ('123', '燃油費設置', 2),
    ('124', '應收應付科目', 2),
    ('125', '調度區域資料', 2),
    ('13', '站點資料', 2),
    ('14', '目的地資料', 2),
    ('15', '幣別資料', 2),
    ('16', '產品資料', 2),
    ('17', '狀態資料', 2),
    ('18', '付款方式', 2),
    ('19', '用戶管理', 2),
    ('2', '提單系統', 1),
    ('201', '成本修改', 2),
    ('202', '客戶調派', 2),
    ('2021', '客戶叫件', 3),
    ('2022', '調派報表', 3),
    ('203', '海關報關', 2),
    ('2031', '報關品名', 3),
    ('2032', '報關明細', 3),
    ('2033', '報關袋號', 3),
    ('21', '提單檢核', 2),
    ('211', '國內提單檢核', 3),
    ('212', '檢核提交', 3),
    ('213', '未檢核提單', 3),
    ('214', '提單檢核', 3),
    ('22', '提單管理', 2),
    ('23', '收件統計', 2),
    ('231', '外務收件統計', 3),
    ('232', '站點業績分析', 3),
    ('233', '站點收件統計', 3),
    ('234', '站點業績(目的地)統計', 3),
    ('235', '倉單統計', 3),
    ('236', '大陸出口到付', 3),
    ('237', '業務業績統計', 3),
    ('238', '倉單資料查詢', 3),
    ('24', '多功能統計', 2),
    ('25', '派件統計', 2),
    ('251', '外務派件統計', 3),
    ('252', '站點派件統計', 3),
    ('26', '提單列印', 2),
    ('27', 'Invoice', 2),
    ('28', '提單導入', 2),
    ('29', '提單修改', 2),
    ('3', '運務系統', 1),
    ('30', '進出監控', 2),
    ('301', '簽收監控', 2),
    ('302', '清除重复記錄', 2),
    ('303', '網絡流量表', 2),
    ('304', '回單監控', 2),
    ('305', '收件入庫刪除', 2),
    ('306', '掃描重量監控', 2),
    ('307', '貨單監控', 2),
    ('308', '整袋掃描查詢', 2),
    ('309', '裝袋查詢', 2),
    ('31', '電子稱收件入庫', 2),
    ('313', '整袋監控', 2),
    ('32', '掃描槍點貨', 2),
    ('320', '裝袋', 3),
    ('3201', '整袋出貨', 3),
    ('3202', '整袋到件', 3),
    ('321', '收件', 3),
    ('322', '出貨', 3),
    ('323', '到件', 3),
    ('324', '派件', 3),
    ('325', '簽收', 3),
    ('326', '到件預報', 3),
    ('327', '分批收件入庫', 3),
    ('328', '電子稱設置', 3),
    ('329', '生成盤點機下載資料', 3),
    ('33', '掃描槍記錄修改', 2),
    ('34', '掃描槍記錄刪除', 2),
    ('35', '掃描槍記錄查詢', 2),
    ('36', '掃描槍記錄上傳', 2),
    ('37', '清單列印', 2),
    ('38', '問題件管理', 2),
    ('39', '出貨監控', 2),
    ('4', '追蹤查詢', 1),
    ('41', '網上查詢', 2),
    ('42', '追蹤查詢', 2),
    ('43', '問題件管理', 2),
    ('44', '裝袋問題管理', 2),
    ('45', '追蹤通聯', 2),
    ('46', '車輛管理', 2),
    ('5', '報價系統', 1),
    ('51', '一般報價', 2),
    ('52', '成本設置', 2),
    ('53', '區域分區設定', 2),
    ('54', '報價合同制作', 2),
    ('55', '報價查詢', 2),
    ('6', '調派系統', 1),
    ('61', '客戶叫件', 2),
    ('62', '調派報表', 2),
    ('7', '出納系統', 1),
    ('71', '收入', 2),
    ('711', '收入錄入', 3),
    ('712', '收入統計', 3),
    ('713', '收入查詢', 3),
    ('72', '支出', 2),
    ('721', '支出錄入', 3),
    ('722', '支出統計', 3),
    ('723', '支出查詢', 3),
    ('73', '收據', 2),
    ('731', '收據制作', 3),
    ('732', '收據查詢', 3),
    ('75', '支票', 2),
    ('751', '支票轉檔', 3),
    ('752', '支票管理', 3),
    ('76', '發票', 2),
    ('761', '發票管理', 3),
    ('762', '發票打印', 3),
    ('8', '財務系統', 1),
    ('80', '帳單抬頭設置', 2),
    ('801', '帳齡分析報表', 2),
    ('81', '出口', 2),
    ('811', '出口轉帳單明細-直客', 3),
    ('812', '出口帳單明細-直客', 3),
    ('813', '出口現收錄入', 3),
    ('814', '出口帳單管理', 3),
    ('815', '出口帳單明細-代理', 3),
    ('816', '出口轉帳單明細-代理', 3),
    ('817', '出口帳單管理-代理', 3),
    ('818', '出口帳單制作', 3),
    ('82', '進口', 2),
    ('821', '進口轉帳單明細', 3),
    ('822', '進口帳單明細', 3),
    ('823', '進口現收錄入', 3),
    ('824', '進口帳單制作', 3),
    ('825', '進口帳單管理', 3),
    ('84', '批量銷現收', 2),
    ('85', '應收款管理', 2),
    ('851', '應收款查詢', 3),
    ('852', '月結款銷帳', 3),
    ('853', '客戶借貸表', 3),
    ('854', '折讓錄入', 3),
    ('855', '折讓管理', 3),
    ('856', '應收款管理', 3),
    ('86', '站點財務查詢', 2),
    ('87', '站點帳單查詢', 2),
    ('88', '代理帳單', 2),
    ('881', '入庫轉帳單明細', 3),
    ('882', '入庫帳單明細', 3),
    ('883', '出庫轉帳單明細', 3),
    ('884', '出庫帳單明細', 3),
    ('885', '代理帳單管理', 3),
    ('89', '帳單簽收', 2);

UPDATE stagg_kestrova SET "ADMIN" = true;
