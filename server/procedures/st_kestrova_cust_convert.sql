DROP FUNCTION IF EXISTS st_kestrova_cust_convert;

-- The customer editor's convert: a customer of the temporary file
-- (cust_temp, code clno_temp) becomes a customer of the standard file under
-- the code and values the clerk confirmed, and leaves the temporary file,
-- in one transaction, so a failure can never leave the customer in both
-- files or in neither.  The customer is added exactly as
-- st_kestrova_insertcust20070706 adds one (same parameters, in the same
-- order, then clno_temp); what the editor does not show (remark5, cname1
-- and the running balance balance1) comes along from the temporary row.
--
-- Two clerks converting the same row at once: the second waits for the
-- first and then finds the row gone.
--
-- return_value: 0 converted; 1 the code is taken in cust (the temporary row
-- stays); 2 the temporary row is no longer there (nothing stored); 3
-- loc_code names no station (the temporary row stays).
CREATE FUNCTION st_kestrova_cust_convert(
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
    IN  b2 boolean,
    IN  clno_temp varchar)
-- Runs as its owner: stations may not insert into cust.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_temp cust_temp%ROWTYPE;
    v_done integer;
    v_acting varchar;
BEGIN
    -- Stations log in under one role: the user the program names as acting
    -- must be one, since the change is stamped with it.
    v_acting := kestrova_acting_user(st_kestrova_cust_convert.operator);
    IF NOT kestrova_operator_is_user(v_acting) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_acting USING ERRCODE = '42501';
    END IF;
    -- Only the windows of the menu items N121 客戶資料管理, N122 客戶資料查詢 call this.
    PERFORM kestrova_require_any_right('121', '122');
    return_value := 0;

    SELECT t.* INTO v_temp FROM cust_temp t WHERE t.clno = st_kestrova_cust_convert.clno_temp FOR UPDATE;
    IF NOT FOUND THEN
        return_value := 2;
        RETURN;
    END IF;

    v_done := st_kestrova_insertcust20070706(
        st_kestrova_cust_convert.addorupdate,
        st_kestrova_cust_convert.clno,
        st_kestrova_cust_convert.cname,
        st_kestrova_cust_convert.chname,
        st_kestrova_cust_convert.ename1,
        st_kestrova_cust_convert.caddr,
        st_kestrova_cust_convert.enaddr1,
        st_kestrova_cust_convert.sector,
        st_kestrova_cust_convert.loc_code,
        st_kestrova_cust_convert.city,
        st_kestrova_cust_convert.state,
        st_kestrova_cust_convert.country,
        st_kestrova_cust_convert.email,
        st_kestrova_cust_convert.post_dist,
        st_kestrova_cust_convert.phone,
        st_kestrova_cust_convert.faxno,
        st_kestrova_cust_convert.account,
        st_kestrova_cust_convert.ctc_sale,
        st_kestrova_cust_convert.invno,
        st_kestrova_cust_convert.invtitle,
        st_kestrova_cust_convert.invaddr,
        st_kestrova_cust_convert.bill_cycle,
        st_kestrova_cust_convert.ctc_acc,
        st_kestrova_cust_convert.enaddr2,
        st_kestrova_cust_convert.payterm,
        st_kestrova_cust_convert.discnt,
        st_kestrova_cust_convert.quotype,
        st_kestrova_cust_convert.balance,
        st_kestrova_cust_convert.susp_date,
        st_kestrova_cust_convert.isagent,
        st_kestrova_cust_convert.agree_date,
        st_kestrova_cust_convert.remark,
        st_kestrova_cust_convert.remark1,
        v_acting,
        st_kestrova_cust_convert.dayofweek,
        st_kestrova_cust_convert.redytime,
        st_kestrova_cust_convert.paydate,
        st_kestrova_cust_convert.isinvoice,
        st_kestrova_cust_convert.c1,
        st_kestrova_cust_convert.c2,
        st_kestrova_cust_convert.c3,
        st_kestrova_cust_convert.c4,
        st_kestrova_cust_convert.c5,
        st_kestrova_cust_convert.n1,
        st_kestrova_cust_convert.n2,
        st_kestrova_cust_convert.n3,
        st_kestrova_cust_convert.n4,
        st_kestrova_cust_convert.b1,
        st_kestrova_cust_convert.b2);
    IF v_done <> 0 THEN
        return_value := v_done;
        RETURN;
    END IF;

    UPDATE cust c
       SET remark5 = v_temp.remark5, cname1 = v_temp.cname1, balance1 = v_temp.balance1
     WHERE c.clno = left(btrim(coalesce(st_kestrova_cust_convert.clno, '')), 20);
    DELETE FROM cust_temp t WHERE t.clno = v_temp.clno;
END
$$;
