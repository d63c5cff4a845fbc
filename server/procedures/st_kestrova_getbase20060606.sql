DROP FUNCTION IF EXISTS st_kestrova_getbase20060606;

-- A customer row as the stations' cache holds it, for the whole download
-- and for st_kestrova_getbase_changes: the cache columns first, then isagent
-- (the agent lookups filter on it) and the other columns the modules read.
DROP VIEW IF EXISTS kestrova_cust_cache;
CREATE VIEW kestrova_cust_cache AS
    SELECT c.clno AS stano, c.cname AS station,
           c.clno, c.cname, c.chname, c.caddr, c.ename1, c.ename2, c.enaddr1, c.enaddr2,
           c.state, c.post_dist, c.pickuparea, c.remark5, c.city, c.country, c.phone,
           c.faxno, c.ctc_sale, c.quotype, c.invtitle, c.balance, c.balance1, c.invno,
           c.isagent, c.cname1, c.email, c.account, c.sector, c.loc_code, c.dayofweek,
           c.redytime, c.invaddr, c.bill_cycle, c.ctc_acc, c.payterm, c.paydate,
           c.discnt, c.discnt_out, c.susp_date, c.agree_date, c.iscommon, c.isinvoice,
           c.remark, c.lano
      FROM cust c;

-- Master-data download: rs1 holds the rows of one master table, chosen by the
-- kind number ("index"), shaped for the user's station (loc_code), its type
-- (stattype) and network (comnetwork).  The client stores the rows as the
-- cache file named tablename; lookups find a row's code in the column stano
-- and its name in station, so each kind puts the aliases they need in front
-- of the table's columns.  Station type "2" (finance centre) gets the
-- customers and couriers of every station, any other type those of its own
-- station.  Kind 26 takes a zone-scheme code in comnetwork (the quote
-- window); given the network code instead (the login) it returns the areas
-- of every scheme of the network.
--
-- return_value 0; for a kind the client does not request, 1 and a cursor
-- without rows or columns.  isnetwork_stano, tablename and operator are
-- part of the client's call; no row set depends on them.  Staff rows carry
-- the stored password hash (offline login checks against it), never a
-- readable password.  Every value reaches the queries as a bound variable.
CREATE FUNCTION st_kestrova_getbase20060606(
    OUT return_value integer,
    IN  "index" integer,
    IN  isnetwork_stano boolean,
    IN  stattype varchar,
    IN  tablename varchar,
    IN  comnetwork varchar,
    IN  loc_code varchar,
    IN  operator varchar,
    OUT rs1 refcursor)
LANGUAGE plpgsql AS $$
DECLARE
    v_type   varchar := btrim(coalesce(st_kestrova_getbase20060606.stattype, ''));
    v_all    boolean := btrim(coalesce(st_kestrova_getbase20060606.stattype, '')) = '2';
    v_loc    varchar := upper(btrim(st_kestrova_getbase20060606.loc_code));
    v_net    varchar := lower(btrim(st_kestrova_getbase20060606.comnetwork));
    v_scheme boolean;
BEGIN
    return_value := 0;
    -- Named, so the caller fetches it in the round trip of the call.
    rs1 := 'rs1';

    CASE st_kestrova_getbase20060606."index"
    WHEN 0 THEN   -- company: the row of the network
        OPEN rs1 FOR
            SELECT m.* FROM company m WHERE m.network = v_net;

    WHEN 1 THEN   -- dest
        OPEN rs1 FOR
            SELECT d.ename AS code, d.cname AS name, d.ename AS stano, d.cname AS station, d.*
              FROM dest d
             ORDER BY d.ename;

    WHEN 2 THEN   -- sector: couriers of the own station, of all for a centre
        OPEN rs1 FOR
            SELECT r.member AS code, r.member AS stano, r.name AS station, r.*
              FROM sector r
             WHERE v_all OR upper(r.loc_code) = v_loc
             ORDER BY r.member;

    WHEN 3 THEN   -- product
        OPEN rs1 FOR
            SELECT p.no AS stano, p.descr AS station, p.no AS code, p.descr AS name, p.*
              FROM product p
             ORDER BY p.no;

    WHEN 4 THEN   -- stat: the network stations of every network and, except
                  -- for an agent station, every station of the own network
        OPEN rs1 FOR
            SELECT t.stano AS code, t.station AS name, t.*
              FROM stat t
             WHERE t.isnetwork OR (v_type <> '3' AND t.balance = v_net)
             ORDER BY t.stano;

    WHEN 5 THEN   -- prob
        OPEN rs1 FOR
            SELECT p.id AS stano, p.reason AS station, p.*
              FROM prob p
             ORDER BY p.id;

    WHEN 6 THEN   -- [currency]
        OPEN rs1 FOR
            SELECT u.* FROM currency u ORDER BY u.cu_no;

    WHEN 8 THEN   -- staff of the network with their station's values.  The
                  -- alias station (the user's name) takes the place of
                  -- staff.station, which station1 carries from stat: two
                  -- columns of one name cannot both be read by name.
        OPEN rs1 FOR
            SELECT s.userid AS stano, s.name AS station,
                   s.userid, s.name, s.passwd, s.ns_code, s.dept, s."group", s.group1,
                   s.level, s.remark, s.remark1, s.remark2,
                   t.stattype, t.isupdown, t.balance, t.isnetwork,
                   t.station AS station1, t.c3 AS area
              FROM staff s
              LEFT JOIN stat t ON upper(t.stano) = upper(s.ns_code)
             WHERE s.group1 = v_net
             ORDER BY s.userid;

    WHEN 9 THEN   -- cust of the own station, of all for a centre.  The cache
                  -- columns first, then isagent (the agent lookups filter on
                  -- it) and the other columns the modules read, as
                  -- kestrova_cust_cache shapes them for both downloads.  In
                  -- byte order of the codes, which a station merging changes
                  -- can keep.
        OPEN rs1 FOR
            SELECT r.* FROM kestrova_cust_cache r
             WHERE v_all OR upper(r.loc_code) = v_loc
             ORDER BY r.clno COLLATE "C";

    WHEN 10 THEN  -- hub (its own column station is the route's name)
        OPEN rs1 FOR
            SELECT h.hub AS stano, h.* FROM hub h ORDER BY h.hub;

    WHEN 12 THEN  -- feelist: the code also as name and stano, the fee name
                  -- also as code and station, as the ledger lookups read it
        OPEN rs1 FOR
            SELECT f.feeno AS name, f.feename AS code, f.feeno AS stano, f.feename AS station, f.*
              FROM feelist f
             ORDER BY f.feeno;

    WHEN 13 THEN  -- arded
        OPEN rs1 FOR
            SELECT a.no AS stano, a.name AS station, a.* FROM arded a ORDER BY a.no;

    WHEN 14 THEN  -- cust_sector: the couriers of the own station, then every
                  -- agent customer (the hand-over parties of receiving)
        OPEN rs1 FOR
            SELECT x.code, x.name, x.isagent, x.stano, x.station
              FROM (SELECT r.member::varchar(20) AS code, r.name::varchar(30) AS name, false AS isagent,
                           r.member::varchar(20) AS stano, r.name::varchar(30) AS station, 0 AS part
                      FROM sector r
                     WHERE upper(r.loc_code) = v_loc
                    UNION ALL
                    SELECT c.clno::varchar(20), c.cname::varchar(30), c.isagent,
                           c.clno::varchar(20), c.cname::varchar(30), 1
                      FROM cust c
                     WHERE c.isagent) x
             ORDER BY x.part, x.code;

    WHEN 15 THEN  -- area
        OPEN rs1 FOR
            SELECT a.areano AS stano, a.areaname AS station, a.* FROM area a ORDER BY a.areano;

    WHEN 16 THEN  -- valid_str: the rules of a type in the order they are tried
        OPEN rs1 FOR
            SELECT v.* FROM valid_str v ORDER BY v.type, v.id;

    WHEN 17 THEN  -- area_quote
        OPEN rs1 FOR
            SELECT a.* FROM area_quote a ORDER BY a.areacode;

    WHEN 18 THEN  -- common: the client takes the first row that fits, so the
                  -- rows of one name come with their "1OTHER" row last
        OPEN rs1 FOR
            SELECT m.* FROM common m
             ORDER BY m.typeno, m.valid_typeno = '1OTHER', m.id;

    WHEN 19 THEN  -- banks
        OPEN rs1 FOR
            SELECT b.bank_no AS code, b.bank_nam AS name, b.bank_no AS stano, b.bank_nam AS station, b.*
              FROM banks b
             ORDER BY b.bank_no;

    WHEN 25 THEN  -- quote_area: the schemes kept by stations of the network
        OPEN rs1 FOR
            SELECT q.quoteno AS stano, q.quotename AS station, q.*
              FROM quote_area q
             WHERE EXISTS (SELECT 1 FROM stat t
                            WHERE upper(t.stano) = upper(q.loc_code) AND t.balance = v_net)
             ORDER BY q.quoteno;

    WHEN 26 THEN  -- hub_area: the areas of one scheme, or of the network's
        SELECT EXISTS (SELECT 1 FROM quote_area q
                        WHERE upper(q.quoteno) = upper(btrim(st_kestrova_getbase20060606.comnetwork)))
          INTO v_scheme;
        OPEN rs1 FOR
            SELECT h.area AS stano, h.areaname AS station, h.*
              FROM hub_area h
             WHERE CASE WHEN v_scheme
                        THEN upper(h.hub) = upper(btrim(st_kestrova_getbase20060606.comnetwork))
                        ELSE EXISTS (SELECT 1 FROM quote_area q
                                       JOIN stat t ON upper(t.stano) = upper(q.loc_code)
                                      WHERE upper(q.quoteno) = upper(h.hub) AND t.balance = v_net)
                   END
             ORDER BY h.hub, h.area;

    WHEN 28 THEN  -- PickUpArea
        OPEN rs1 FOR
            SELECT p.pickupareano AS stano, p.pickupareaname AS station, p.*
              FROM pickuparea p
             ORDER BY p.pickupareano;

    ELSE
        -- No rows and no columns: nothing the client could store as a table.
        return_value := 1;
        OPEN rs1 FOR SELECT WHERE false;
    END CASE;
END
$$;
