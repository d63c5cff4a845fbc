DROP FUNCTION IF EXISTS st_kestrova_insertsimp_mani20070108;

-- One waybill uploaded from a workstation's local table (imported from a
-- workbook or typed in the simple entry).  mani_id is the id the row got
-- when it entered the local table and keeps on every retry: a waybill that
-- is already there under that same id is an earlier try of this very row
-- whose answer the station never heard, so it is answered "already there"
-- and nothing is stored again.  Two workstations uploading one number at
-- once: the unique index on upper(jobno) makes the second wait for the
-- first and then answer 1.
--
-- return_value:
--   0  stored
--   1  the waybill number exists on the server (another entry's)
--   2  already there: stored earlier by this same row (same mani_id)
CREATE FUNCTION st_kestrova_insertsimp_mani20070108(
    OUT return_value integer,
    IN  mani_id varchar, IN manino varchar, IN hub varchar, IN datem timestamp,
    IN  jobno varchar, IN refno varchar, IN "date" timestamp, IN bagno varchar,
    IN  clno varchar, IN sdname varchar, IN shipp varchar, IN shipp1 varchar,
    IN  unifyno varchar, IN consin varchar, IN cnaddr varchar, IN enaddr2 varchar,
    IN  recountry varchar, IN tel varchar, IN consinee varchar, IN dest varchar,
    IN  product varchar, IN prodno varchar, IN descr varchar, IN pcs numeric,
    IN  weig numeric, IN actual numeric, IN cc varchar, IN cur varchar,
    IN  cc_charge numeric, IN charge numeric, IN cost numeric, IN remark varchar,
    IN  loc_code varchar, IN operator varchar, IN made varchar, IN "value" varchar,
    IN  nots boolean, IN mutliated boolean, IN otherfee numeric, IN iskm boolean,
    IN  custno varchar, IN deli_code varchar, IN deli_name varchar, IN deli_date timestamp,
    IN  tran_code varchar, IN tran_name varchar, IN stat_stat varchar, IN status varchar,
    IN  stat_code varchar, IN stat_date timestamp, IN ctrno1 varchar, IN checkdate timestamp,
    IN  loc_cost numeric, IN check_finance_date timestamp, IN finance varchar,
    IN  charge_ca numeric, IN charge_cc numeric, IN charge_pp numeric, IN charge_dp numeric,
    IN  sdaddr1 varchar, IN kinds varchar, IN cod_charge numeric)
-- Runs as its owner: stations may not write manifest themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno    varchar := upper(btrim(coalesce(st_kestrova_insertsimp_mani20070108.jobno, '')));
    v_mani_id  varchar := btrim(coalesce(st_kestrova_insertsimp_mani20070108.mani_id, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_insertsimp_mani20070108.operator, ''));
    v_found    varchar;
    v_id       bigint;
    v_uploader varchar;
BEGIN
    -- The uploader is the login session's user (42501 without a session);
    -- operator is who entered the row, kept as given: another user of the
    -- workstation, or one disabled since, is no fault of the row.  He must
    -- still be a user of the network; an empty one is the uploader.
    v_uploader := kestrova_acting_user(NULL);
    IF v_operator = '' THEN
        v_operator := v_uploader;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM staff s WHERE upper(s.userid) = upper(v_operator)) THEN
        RAISE EXCEPTION '操作員「%」不是本網絡的用戶', v_operator USING ERRCODE = '23503';
    END IF;
    -- Only the windows of menu item N28 提單導入 call this.
    PERFORM kestrova_session_require_right('28');
    IF length(v_jobno) < 5 OR length(v_jobno) > 20 THEN
        RAISE EXCEPTION 'waybill number "%" must have 5 to 20 characters', v_jobno USING ERRCODE = '22023';
    END IF;

    -- Parameters are qualified by the function name: most are named like
    -- the columns they fill.
    INSERT INTO manifest AS m (
        jobno, mani_id, manino, hub, datem, refno, "date", bagno, clno, sdname, shipp, shipp1,
        unifyno, consin, cnaddr, enaddr2, recountry, tel, consinee, dest, product, prodno, descr,
        pcs, weig, actual, scale_weig, cc, cur, cc_charge, charge, cost, remark, loc_code, operator,
        made, "value", nots, mutliated, otherfee, iskm, custno, deli_code, deli_name, deli_date,
        tran_code, tran_name, stat_stat, status, stat_code, stat_date, ctrno1, checkdate, loc_cost,
        check_finance_date, finance, charge_ca, charge_cc, charge_pp, charge_dp, sdaddr1, kinds,
        cod_charge)
    VALUES (
        v_jobno,  -- jobno
        nullif(v_mani_id, ''),  -- mani_id
        btrim(st_kestrova_insertsimp_mani20070108.manino),  -- manino
        btrim(st_kestrova_insertsimp_mani20070108.hub),  -- hub
        st_kestrova_insertsimp_mani20070108.datem,  -- datem
        btrim(st_kestrova_insertsimp_mani20070108.refno),  -- refno
        st_kestrova_insertsimp_mani20070108."date",  -- "date"
        btrim(st_kestrova_insertsimp_mani20070108.bagno),  -- bagno
        btrim(st_kestrova_insertsimp_mani20070108.clno),  -- clno
        btrim(st_kestrova_insertsimp_mani20070108.sdname),  -- sdname
        btrim(st_kestrova_insertsimp_mani20070108.shipp),  -- shipp
        btrim(st_kestrova_insertsimp_mani20070108.shipp1),  -- shipp1
        btrim(st_kestrova_insertsimp_mani20070108.unifyno),  -- unifyno
        btrim(st_kestrova_insertsimp_mani20070108.consin),  -- consin
        btrim(st_kestrova_insertsimp_mani20070108.cnaddr),  -- cnaddr
        btrim(st_kestrova_insertsimp_mani20070108.enaddr2),  -- enaddr2
        btrim(st_kestrova_insertsimp_mani20070108.recountry),  -- recountry
        btrim(st_kestrova_insertsimp_mani20070108.tel),  -- tel
        btrim(st_kestrova_insertsimp_mani20070108.consinee),  -- consinee
        btrim(st_kestrova_insertsimp_mani20070108.dest),  -- dest
        upper(btrim(st_kestrova_insertsimp_mani20070108.product)),  -- product
        btrim(st_kestrova_insertsimp_mani20070108.prodno),  -- prodno
        btrim(st_kestrova_insertsimp_mani20070108.descr),  -- descr
        st_kestrova_insertsimp_mani20070108.pcs,  -- pcs
        st_kestrova_insertsimp_mani20070108.weig,  -- weig
        st_kestrova_insertsimp_mani20070108.actual,  -- actual
        st_kestrova_insertsimp_mani20070108.weig,  -- scale_weig
        upper(btrim(st_kestrova_insertsimp_mani20070108.cc)),  -- cc
        upper(btrim(st_kestrova_insertsimp_mani20070108.cur)),  -- cur
        coalesce(st_kestrova_insertsimp_mani20070108.cc_charge, 0),  -- cc_charge
        st_kestrova_insertsimp_mani20070108.charge,  -- charge
        st_kestrova_insertsimp_mani20070108.cost,  -- cost
        btrim(st_kestrova_insertsimp_mani20070108.remark),  -- remark
        btrim(st_kestrova_insertsimp_mani20070108.loc_code),  -- loc_code
        v_operator,  -- operator
        btrim(st_kestrova_insertsimp_mani20070108.made),  -- made
        btrim(st_kestrova_insertsimp_mani20070108."value"),  -- "value"
        coalesce(st_kestrova_insertsimp_mani20070108.nots, false),  -- nots
        coalesce(st_kestrova_insertsimp_mani20070108.mutliated, false),  -- mutliated
        st_kestrova_insertsimp_mani20070108.otherfee,  -- otherfee
        coalesce(st_kestrova_insertsimp_mani20070108.iskm, false),  -- iskm
        btrim(st_kestrova_insertsimp_mani20070108.custno),  -- custno
        btrim(st_kestrova_insertsimp_mani20070108.deli_code),  -- deli_code
        btrim(st_kestrova_insertsimp_mani20070108.deli_name),  -- deli_name
        st_kestrova_insertsimp_mani20070108.deli_date,  -- deli_date
        btrim(st_kestrova_insertsimp_mani20070108.tran_code),  -- tran_code
        btrim(st_kestrova_insertsimp_mani20070108.tran_name),  -- tran_name
        btrim(st_kestrova_insertsimp_mani20070108.stat_stat),  -- stat_stat
        btrim(st_kestrova_insertsimp_mani20070108.status),  -- status
        btrim(st_kestrova_insertsimp_mani20070108.stat_code),  -- stat_code
        st_kestrova_insertsimp_mani20070108.stat_date,  -- stat_date
        btrim(st_kestrova_insertsimp_mani20070108.ctrno1),  -- ctrno1
        st_kestrova_insertsimp_mani20070108.checkdate,  -- checkdate
        st_kestrova_insertsimp_mani20070108.loc_cost,  -- loc_cost
        st_kestrova_insertsimp_mani20070108.check_finance_date,  -- check_finance_date
        btrim(st_kestrova_insertsimp_mani20070108.finance),  -- finance
        st_kestrova_insertsimp_mani20070108.charge_ca,  -- charge_ca
        st_kestrova_insertsimp_mani20070108.charge_cc,  -- charge_cc
        st_kestrova_insertsimp_mani20070108.charge_pp,  -- charge_pp
        st_kestrova_insertsimp_mani20070108.charge_dp,  -- charge_dp
        btrim(st_kestrova_insertsimp_mani20070108.sdaddr1),  -- sdaddr1
        btrim(st_kestrova_insertsimp_mani20070108.kinds),  -- kinds
        coalesce(st_kestrova_insertsimp_mani20070108.cod_charge, 0)  -- cod_charge
    )
    ON CONFLICT DO NOTHING
    RETURNING m.id INTO v_id;

    IF v_id IS NOT NULL THEN
        return_value := 0;
        RETURN;
    END IF;

    SELECT m.mani_id INTO v_found FROM manifest m WHERE upper(m.jobno) = v_jobno;
    IF v_mani_id <> '' AND btrim(coalesce(v_found, '')) = v_mani_id THEN
        return_value := 2;
    ELSE
        return_value := 1;
    END IF;
END
$$;
