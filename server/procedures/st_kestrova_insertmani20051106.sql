DROP FUNCTION IF EXISTS st_kestrova_insertmani20051106;
-- The save of the domestic check: one received waybill, checked (forno 1)
-- or corrected (forno 0).  Texts are trimmed and cut to their columns;
-- codes compare without regard to case.
--
-- return_value:
--   0  saved; row_version holds the row's new version
--   1  clno names no customer; nothing changed
--   3  the row changed since the workstation read it (its row_version is no
--      longer the one sent)
--   4  there is no such waybill (deleted since it was read)
--   5  check mode, and the waybill is submitted (iskm) by now
--   6  modify mode, and the waybill is not checked
-- 5 and 6 are told before 3.
-- The row is locked before it is compared, so of two workstations saving one
-- waybill at once the second waits and is then told 3.
--
-- A check stores iskm as sent (the dialog sends false), the checker in
-- recountry and stamps checkdate; a correction leaves the check as it
-- stands.  What the dialog does not send (mani_id, custno as NULL) keeps
-- what the row holds, and so does the holding station loc_code unless the
-- row has none.  cc_charge is 0 and cur empty unless cc is a collect kind
-- (CC, DP).  deli_code and deli_name carry the transfer station the dialog
-- shows.
CREATE FUNCTION st_kestrova_insertmani20051106(
    OUT return_value integer,
    IN  jobno varchar,
    IN  mani_id varchar,
    IN  bagno varchar,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  "date" timestamp,
    IN  datem timestamp,
    IN  cc varchar,
    IN  clno varchar,
    IN  shipp varchar,
    IN  sdname varchar,
    IN  sdtel varchar,
    IN  sdaddr1 varchar,
    IN  ctrno varchar,
    IN  deli_code varchar,
    IN  deli_name varchar,
    IN  dest varchar,
    IN  enaddr2 varchar,
    IN  weig numeric,
    IN  actual numeric,
    IN  charge numeric,
    IN  cur varchar,
    IN  product varchar,
    IN  cc_charge numeric,
    IN  insurance numeric,
    IN  cod_charge numeric,
    IN  otherfee numeric,
    IN  iskm boolean,
    IN  recountry varchar,
    IN  consin varchar,
    IN  unifyno varchar,
    IN  cnaddr varchar,
    IN  consinee varchar,
    IN  tel varchar,
    IN  hub varchar,
    IN  custno varchar,
    IN  remark varchar,
    IN  pcs integer,
    IN  forno boolean,
    INOUT row_version integer)
-- Runs as its owner: stations may not write manifest themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno     varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.jobno, '')), 20);
    v_mani_id   varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.mani_id, '')), 25);
    v_bagno     varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.bagno, '')), 90);
    v_loc_code  varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.loc_code, '')), 20);
    v_operator  varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.operator, '')), 20);
    v_cc        varchar := upper(left(btrim(coalesce(st_kestrova_insertmani20051106.cc, '')), 10));
    v_clno      varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.clno, '')), 20);
    v_shipp     varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.shipp, '')), 100);
    v_sdname    varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.sdname, '')), 50);
    v_sdtel     varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.sdtel, '')), 50);
    v_sdaddr1   varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.sdaddr1, '')), 100);
    v_ctrno     varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.ctrno, '')), 10);
    v_deli_code varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.deli_code, '')), 20);
    v_deli_name varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.deli_name, '')), 30);
    v_dest      varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.dest, '')), 20);
    v_enaddr2   varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.enaddr2, '')), 30);
    v_cur       varchar := upper(left(btrim(coalesce(st_kestrova_insertmani20051106.cur, '')), 10));
    v_product   varchar := upper(left(btrim(coalesce(st_kestrova_insertmani20051106.product, '')), 10));
    v_recountry varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.recountry, '')), 30);
    v_consin    varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.consin, '')), 90);
    v_unifyno   varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.unifyno, '')), 50);
    v_cnaddr    varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.cnaddr, '')), 150);
    v_consinee  varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.consinee, '')), 100);
    v_tel       varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.tel, '')), 100);
    v_hub       varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.hub, '')), 10);
    v_custno    varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.custno, '')), 20);
    v_remark    varchar := left(btrim(coalesce(st_kestrova_insertmani20051106.remark, '')), 200);
    v_check     boolean := coalesce(st_kestrova_insertmani20051106.forno, true);
    v_collect   boolean;
    v_customer  varchar;
    v_row       manifest%ROWTYPE;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N211 國內提單檢核 call this.
    PERFORM kestrova_session_require_right('211');
    IF v_jobno = '' THEN
        RAISE EXCEPTION 'no waybill number' USING ERRCODE = '22023';
    END IF;

    -- The customer's own spelling is stored.
    SELECT c.clno INTO v_customer FROM cust c WHERE upper(c.clno) = upper(v_clno) ORDER BY c.clno LIMIT 1;
    IF v_clno = '' OR v_customer IS NULL THEN
        return_value := 1;
        RETURN;
    END IF;

    v_collect := v_cc IN ('CC', 'DP');

    SELECT m.* INTO v_row FROM manifest m WHERE upper(m.jobno) = upper(v_jobno) FOR UPDATE;
    IF NOT FOUND THEN
        return_value := 4;
        RETURN;
    END IF;
    -- A submission since the read says so rather than only "changed".
    IF v_check AND coalesce(v_row.iskm, false) THEN
        return_value := 5;
        RETURN;
    END IF;
    IF NOT v_check AND NOT coalesce(v_row.iskm, false) THEN
        return_value := 6;
        RETURN;
    END IF;
    IF coalesce(st_kestrova_insertmani20051106.row_version, 0) <> v_row.row_version THEN
        return_value := 3;
        RETURN;
    END IF;

    UPDATE manifest m SET
           mani_id = coalesce(nullif(v_mani_id, ''), m.mani_id),
           bagno = v_bagno,
           loc_code = coalesce(nullif(btrim(m.loc_code), ''), nullif(v_loc_code, '')),
           operator = v_operator,
           "date" = st_kestrova_insertmani20051106."date",
           datem = st_kestrova_insertmani20051106.datem,
           cc = v_cc,
           clno = v_customer,
           shipp = v_shipp,
           sdname = v_sdname,
           sdtel = v_sdtel,
           sdaddr1 = v_sdaddr1,
           ctrno = v_ctrno,
           deli_code = v_deli_code,
           deli_name = v_deli_name,
           dest = v_dest,
           enaddr2 = v_enaddr2,
           weig = coalesce(st_kestrova_insertmani20051106.weig, 0),
           actual = coalesce(st_kestrova_insertmani20051106.actual, 0),
           charge = coalesce(st_kestrova_insertmani20051106.charge, 0),
           cur = CASE WHEN v_collect THEN v_cur ELSE '' END,
           product = v_product,
           cc_charge = CASE WHEN v_collect THEN coalesce(st_kestrova_insertmani20051106.cc_charge, 0) ELSE 0 END,
           insurance = coalesce(st_kestrova_insertmani20051106.insurance, 0),
           cod_charge = coalesce(st_kestrova_insertmani20051106.cod_charge, 0),
           otherfee = coalesce(st_kestrova_insertmani20051106.otherfee, 0),
           iskm = CASE WHEN v_check THEN coalesce(st_kestrova_insertmani20051106.iskm, false) ELSE m.iskm END,
           recountry = CASE WHEN v_check THEN v_recountry ELSE m.recountry END,
           checkdate = CASE WHEN v_check THEN localtimestamp(0) ELSE m.checkdate END,
           consin = v_consin,
           unifyno = v_unifyno,
           cnaddr = v_cnaddr,
           consinee = v_consinee,
           tel = v_tel,
           hub = v_hub,
           custno = coalesce(nullif(v_custno, ''), m.custno),
           remark = v_remark,
           pcs = greatest(coalesce(st_kestrova_insertmani20051106.pcs, 1), 1)
     WHERE m.id = v_row.id
    RETURNING m.row_version INTO st_kestrova_insertmani20051106.row_version;
    return_value := 0;
END
$$;
