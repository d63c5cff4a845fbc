DROP FUNCTION IF EXISTS st_kestrova_insertcust20070706;

-- Adds a customer to the standard file (cust): the customer editor's add
-- and copy, and the convert of st_kestrova_cust_convert.  Stations may not
-- insert into cust themselves.
--
-- Whether the code is free is decided here, by the unique keys of cust (the
-- code, and the code without regard to case): of two workstations adding
-- the same code at once, the second waits for the first and then finds it
-- taken.  Nothing is ever overwritten.
--
-- Texts are stored trimmed, NULL when empty, cut to their column by
-- characters; dayofweek keeps its blanks (one position per weekday).  c2 is
-- the pickup area, n1 the quote file for deliveries (discnt_out), b1 the
-- public-customer tick; remark1 (the user's network), c1, c3 to c5, n2 to n4
-- and b2 are not stored.  The row starts with no change made (lano 0) and
-- ename2, the last writer, is the operator.  balance1 and remark5 are kept
-- by others.
--
-- The customer's station (loc_code) must be a station: a customer no station
-- can see would be lost to every clerk.  It is stored in the station's own
-- spelling and locked for the rest of the call, so a station deleted at the
-- same moment cannot leave the customer behind.
--
-- return_value: 0 stored; 1 the code is taken; 3 loc_code names no station
-- (nothing stored).
CREATE FUNCTION st_kestrova_insertcust20070706(
    OUT return_value integer,
    IN  addorupdate boolean,
    IN  clno varchar,
    IN  cname varchar,
    IN  chname varchar,
    IN  ename1 varchar,
    IN  caddr varchar,
    IN  enaddr1 varchar,
    IN  sector varchar,
    IN  loc_code varchar,
    IN  city varchar,
    IN  state varchar,
    IN  country varchar,
    IN  email varchar,
    IN  post_dist varchar,
    IN  phone varchar,
    IN  faxno varchar,
    IN  account varchar,
    IN  ctc_sale varchar,
    IN  invno varchar,
    IN  invtitle varchar,
    IN  invaddr varchar,
    IN  bill_cycle varchar,
    IN  ctc_acc varchar,
    IN  enaddr2 varchar,
    IN  payterm numeric,
    IN  discnt numeric,
    IN  quotype boolean,
    IN  balance numeric,
    IN  susp_date timestamp,
    IN  isagent boolean,
    IN  agree_date timestamp,
    IN  remark varchar,
    IN  remark1 varchar,
    IN  operator varchar,
    IN  dayofweek varchar,
    IN  redytime varchar,
    IN  paydate varchar,
    IN  isinvoice boolean,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  c3 varchar,
    IN  c4 varchar,
    IN  c5 varchar,
    IN  n1 numeric,
    IN  n2 numeric,
    IN  n3 numeric,
    IN  n4 numeric,
    IN  b1 boolean,
    IN  b2 boolean)
-- Runs as its owner: stations may not insert into cust.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
-- Plain names in the statement are the table's columns; the parameters are
-- always written with the function's name.
#variable_conflict use_column
DECLARE
    v_clno  varchar := left(btrim(coalesce(st_kestrova_insertcust20070706.clno, '')), 20);
    v_added integer;
    v_acting varchar;
    v_station varchar;
BEGIN
    -- Stations log in under one role: the user the program names as acting
    -- must be one, since the change is stamped with it.
    v_acting := kestrova_acting_user(st_kestrova_insertcust20070706.operator);
    IF NOT kestrova_operator_is_user(v_acting) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_acting USING ERRCODE = '42501';
    END IF;
    -- Only the windows of the menu items N121 客戶資料管理, N122 客戶資料查詢 call this.
    PERFORM kestrova_require_any_right('121', '122');
    return_value := 0;
    IF v_clno = '' THEN
        RAISE EXCEPTION 'a customer needs a code' USING ERRCODE = '22023';
    END IF;
    SELECT t.stano INTO v_station
      FROM stat t
     WHERE upper(t.stano) = upper(btrim(coalesce(st_kestrova_insertcust20070706.loc_code, '')))
       FOR KEY SHARE;
    IF NOT FOUND THEN
        return_value := 3;
        RETURN;
    END IF;

    INSERT INTO cust AS t (clno, cname, chname, ename1, caddr, enaddr1, sector, loc_code, city, state, country,
                           email, post_dist, phone, faxno, account, ctc_sale, invno, invtitle, invaddr,
                           bill_cycle, ctc_acc, enaddr2, payterm, discnt, quotype, balance, susp_date, isagent,
                           agree_date, remark, ename2, dayofweek, redytime, paydate, isinvoice, pickuparea,
                           discnt_out, iscommon, lano)
    VALUES (v_clno,
            left(nullif(btrim(st_kestrova_insertcust20070706.cname), ''), 20),
            left(nullif(btrim(st_kestrova_insertcust20070706.chname), ''), 60),
            left(nullif(btrim(st_kestrova_insertcust20070706.ename1), ''), 60),
            left(nullif(btrim(st_kestrova_insertcust20070706.caddr), ''), 60),
            left(nullif(btrim(st_kestrova_insertcust20070706.enaddr1), ''), 60),
            left(nullif(btrim(st_kestrova_insertcust20070706.sector), ''), 20),
            v_station,
            left(nullif(btrim(st_kestrova_insertcust20070706.city), ''), 30),
            left(nullif(btrim(st_kestrova_insertcust20070706.state), ''), 30),
            left(nullif(btrim(st_kestrova_insertcust20070706.country), ''), 30),
            left(nullif(btrim(st_kestrova_insertcust20070706.email), ''), 30),
            left(nullif(btrim(st_kestrova_insertcust20070706.post_dist), ''), 30),
            left(nullif(btrim(st_kestrova_insertcust20070706.phone), ''), 30),
            left(nullif(btrim(st_kestrova_insertcust20070706.faxno), ''), 30),
            left(nullif(btrim(st_kestrova_insertcust20070706.account), ''), 30),
            left(nullif(btrim(st_kestrova_insertcust20070706.ctc_sale), ''), 30),
            left(nullif(btrim(st_kestrova_insertcust20070706.invno), ''), 30),
            left(nullif(btrim(st_kestrova_insertcust20070706.invtitle), ''), 60),
            left(nullif(btrim(st_kestrova_insertcust20070706.invaddr), ''), 60),
            left(nullif(btrim(st_kestrova_insertcust20070706.bill_cycle), ''), 10),
            left(nullif(btrim(st_kestrova_insertcust20070706.ctc_acc), ''), 20),
            left(nullif(btrim(st_kestrova_insertcust20070706.enaddr2), ''), 30),
            coalesce(trunc(st_kestrova_insertcust20070706.payterm), 0),
            trunc(st_kestrova_insertcust20070706.discnt),
            coalesce(st_kestrova_insertcust20070706.quotype, false),
            coalesce(st_kestrova_insertcust20070706.balance, 0),
            st_kestrova_insertcust20070706.susp_date,
            coalesce(st_kestrova_insertcust20070706.isagent, false),
            st_kestrova_insertcust20070706.agree_date,
            left(nullif(btrim(st_kestrova_insertcust20070706.remark), ''), 60),
            nullif(v_acting, ''),
            left(nullif(st_kestrova_insertcust20070706.dayofweek, ''), 20),
            left(nullif(btrim(st_kestrova_insertcust20070706.redytime), ''), 11),
            left(nullif(btrim(st_kestrova_insertcust20070706.paydate), ''), 14),
            coalesce(st_kestrova_insertcust20070706.isinvoice, false),
            left(nullif(btrim(st_kestrova_insertcust20070706.c2), ''), 20),
            trunc(st_kestrova_insertcust20070706.n1),
            coalesce(st_kestrova_insertcust20070706.b1, false),
            0)
    ON CONFLICT DO NOTHING;

    GET DIAGNOSTICS v_added = ROW_COUNT;
    IF v_added = 0 THEN
        return_value := 1;
    END IF;
END
$$;
