DROP FUNCTION IF EXISTS kestrova_manifest_check_save;
-- The save of a checked waybill, shared by the check dialogs' procedures
-- st_kestrova_insertmani_inter20071229 (check dialog A) and
-- st_kestrova_insertmani_inter20070712 (the international check dialog), so
-- both lock, compare row_version and judge the check state alike.
-- keep_customs: the caller has no rezip, recountry1, n5, declare_value and
-- enaddr1 fields; an existing row keeps what it holds in them.
--
-- return_value:
--   0  saved; row_version holds the row's new version
--   1  clno names no customer; nothing changed
--   2  sdaddr2 (the collect customer) is given and names no customer
--   3  the row changed since the workstation read it (its row_version is no
--      longer the one sent), or a row the workstation thought new (0) was
--      added meanwhile by another one
--   4  the workstation read the row (row_version above 0) and it is gone
--   5  check mode, and the waybill is checked (iskm) by now
--   6  modify mode, and the waybill is not checked, or does not exist
-- The row is locked before it is compared, so of two workstations saving one
-- waybill at once the second waits and is then told 3.
--
-- A check (forno 1) stores iskm as sent (the dialogs send false), the
-- checker in recountry and stamps checkdate; a correction (forno 0) leaves
-- the check as it stands.  mani_id, sdaddr1 and enaddr3, which this dialog
-- sends empty, keep what the row holds.  cc_charge is 0 and cur empty
-- unless cc is a collect kind (CC, DP).  deli_code and deli_name carry the
-- delivery station the dialog shows.
CREATE FUNCTION kestrova_manifest_check_save(
    OUT return_value integer,
    IN  jobno varchar,
    IN  mani_id varchar,
    IN  bagno varchar,
    IN  loc_code varchar,
    IN  operator varchar,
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
    IN  shipp1 varchar,
    IN  remark varchar,
    IN  pcs integer,
    IN  forno integer,
    IN  "date" timestamp,
    IN  manino varchar,
    IN  refno varchar,
    IN  descr varchar,
    IN  enconsin1 varchar,
    IN  enaddr3 varchar,
    IN  recity varchar,
    IN  restate varchar,
    IN  cost numeric,
    IN  prodno varchar,
    IN  pro_charge numeric,
    IN  cust_charge numeric,
    IN  oth_charge numeric,
    IN  total_charge numeric,
    IN  sdaddr2 varchar,
    IN  enconsin2 varchar,
    IN  rezip varchar,
    IN  recountry1 varchar,
    IN  n5 numeric,
    IN  declare_value numeric,
    IN  enaddr1 varchar,
    IN  keep_customs boolean,
    INOUT row_version integer)
-- Runs as its owner: stations may not write manifest themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno          varchar := left(btrim(coalesce(kestrova_manifest_check_save.jobno, '')), 20);
    v_mani_id        varchar := left(btrim(coalesce(kestrova_manifest_check_save.mani_id, '')), 25);
    v_bagno          varchar := left(btrim(coalesce(kestrova_manifest_check_save.bagno, '')), 90);
    v_loc_code       varchar := left(btrim(coalesce(kestrova_manifest_check_save.loc_code, '')), 20);
    v_operator       varchar := left(btrim(coalesce(kestrova_manifest_check_save.operator, '')), 20);
    v_cc             varchar := left(btrim(coalesce(kestrova_manifest_check_save.cc, '')), 10);
    v_clno           varchar := left(btrim(coalesce(kestrova_manifest_check_save.clno, '')), 20);
    v_shipp          varchar := left(btrim(coalesce(kestrova_manifest_check_save.shipp, '')), 100);
    v_sdname         varchar := left(btrim(coalesce(kestrova_manifest_check_save.sdname, '')), 50);
    v_sdtel          varchar := left(btrim(coalesce(kestrova_manifest_check_save.sdtel, '')), 50);
    v_sdaddr1        varchar := left(btrim(coalesce(kestrova_manifest_check_save.sdaddr1, '')), 100);
    v_ctrno          varchar := left(btrim(coalesce(kestrova_manifest_check_save.ctrno, '')), 10);
    v_deli_code      varchar := left(btrim(coalesce(kestrova_manifest_check_save.deli_code, '')), 20);
    v_deli_name      varchar := left(btrim(coalesce(kestrova_manifest_check_save.deli_name, '')), 30);
    v_dest           varchar := left(btrim(coalesce(kestrova_manifest_check_save.dest, '')), 20);
    v_enaddr2        varchar := left(btrim(coalesce(kestrova_manifest_check_save.enaddr2, '')), 30);
    v_cur            varchar := left(btrim(coalesce(kestrova_manifest_check_save.cur, '')), 10);
    v_product        varchar := left(btrim(coalesce(kestrova_manifest_check_save.product, '')), 10);
    v_recountry      varchar := left(btrim(coalesce(kestrova_manifest_check_save.recountry, '')), 30);
    v_consin         varchar := left(btrim(coalesce(kestrova_manifest_check_save.consin, '')), 90);
    v_unifyno        varchar := left(btrim(coalesce(kestrova_manifest_check_save.unifyno, '')), 50);
    v_cnaddr         varchar := left(btrim(coalesce(kestrova_manifest_check_save.cnaddr, '')), 150);
    v_consinee       varchar := left(btrim(coalesce(kestrova_manifest_check_save.consinee, '')), 100);
    v_tel            varchar := left(btrim(coalesce(kestrova_manifest_check_save.tel, '')), 100);
    v_hub            varchar := left(btrim(coalesce(kestrova_manifest_check_save.hub, '')), 10);
    v_custno         varchar := left(btrim(coalesce(kestrova_manifest_check_save.custno, '')), 20);
    v_shipp1         varchar := left(btrim(coalesce(kestrova_manifest_check_save.shipp1, '')), 60);
    v_remark         varchar := left(btrim(coalesce(kestrova_manifest_check_save.remark, '')), 200);
    v_manino         varchar := left(btrim(coalesce(kestrova_manifest_check_save.manino, '')), 30);
    v_refno          varchar := left(btrim(coalesce(kestrova_manifest_check_save.refno, '')), 20);
    v_descr          varchar := left(btrim(coalesce(kestrova_manifest_check_save.descr, '')), 60);
    v_enconsin1      varchar := left(btrim(coalesce(kestrova_manifest_check_save.enconsin1, '')), 60);
    v_enaddr3        varchar := left(btrim(coalesce(kestrova_manifest_check_save.enaddr3, '')), 100);
    v_recity         varchar := left(btrim(coalesce(kestrova_manifest_check_save.recity, '')), 30);
    v_restate        varchar := left(btrim(coalesce(kestrova_manifest_check_save.restate, '')), 30);
    v_prodno         varchar := left(btrim(coalesce(kestrova_manifest_check_save.prodno, '')), 10);
    v_sdaddr2        varchar := left(btrim(coalesce(kestrova_manifest_check_save.sdaddr2, '')), 30);
    v_enconsin2      varchar := left(btrim(coalesce(kestrova_manifest_check_save.enconsin2, '')), 30);
    v_rezip          varchar := left(btrim(coalesce(kestrova_manifest_check_save.rezip, '')), 20);
    v_recountry1     varchar := left(btrim(coalesce(kestrova_manifest_check_save.recountry1, '')), 30);
    v_enaddr1        varchar := left(btrim(coalesce(kestrova_manifest_check_save.enaddr1, '')), 100);
    v_collect        boolean;
    v_row            manifest%ROWTYPE;
    v_inserted       integer;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    IF v_jobno = '' THEN
        RAISE EXCEPTION 'no waybill number' USING ERRCODE = '22023';
    END IF;

    IF NOT EXISTS (SELECT 1 FROM cust c WHERE upper(c.clno) = upper(v_clno)) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF v_sdaddr2 <> '' AND NOT EXISTS (SELECT 1 FROM cust c WHERE upper(c.clno) = upper(v_sdaddr2)) THEN
        return_value := 2;
        RETURN;
    END IF;

    v_collect := upper(v_cc) IN ('CC', 'DP');

    SELECT m.* INTO v_row FROM manifest m WHERE upper(m.jobno) = upper(v_jobno) FOR UPDATE;
    IF FOUND THEN
        IF coalesce(kestrova_manifest_check_save.row_version, 0) <> v_row.row_version THEN
            return_value := 3;
            RETURN;
        END IF;
        IF forno <> 0 AND coalesce(v_row.iskm, false) THEN
            return_value := 5;
            RETURN;
        END IF;
        IF forno = 0 AND NOT coalesce(v_row.iskm, false) THEN
            return_value := 6;
            RETURN;
        END IF;

        UPDATE manifest m SET
               mani_id = coalesce(nullif(v_mani_id, ''), m.mani_id),
               bagno = v_bagno,
               loc_code = v_loc_code,
               operator = v_operator,
               datem = kestrova_manifest_check_save.datem,
               cc = v_cc,
               clno = v_clno,
               shipp = v_shipp,
               sdname = v_sdname,
               sdtel = v_sdtel,
               sdaddr1 = coalesce(nullif(v_sdaddr1, ''), m.sdaddr1),
               ctrno = v_ctrno,
               deli_code = v_deli_code,
               deli_name = v_deli_name,
               dest = v_dest,
               enaddr2 = v_enaddr2,
               weig = coalesce(kestrova_manifest_check_save.weig, 0),
               actual = coalesce(kestrova_manifest_check_save.actual, 0),
               charge = coalesce(kestrova_manifest_check_save.charge, 0),
               cur = CASE WHEN v_collect THEN v_cur ELSE '' END,
               product = v_product,
               cc_charge = CASE WHEN v_collect THEN coalesce(kestrova_manifest_check_save.cc_charge, 0) ELSE 0 END,
               insurance = coalesce(kestrova_manifest_check_save.insurance, 0),
               cod_charge = coalesce(kestrova_manifest_check_save.cod_charge, 0),
               otherfee = coalesce(kestrova_manifest_check_save.otherfee, 0),
               iskm = CASE WHEN forno <> 0 THEN coalesce(kestrova_manifest_check_save.iskm, false) ELSE m.iskm END,
               recountry = CASE WHEN forno <> 0 THEN v_recountry ELSE m.recountry END,
               consin = v_consin,
               unifyno = v_unifyno,
               cnaddr = v_cnaddr,
               consinee = v_consinee,
               tel = v_tel,
               hub = v_hub,
               custno = v_custno,
               shipp1 = v_shipp1,
               remark = v_remark,
               pcs = kestrova_manifest_check_save.pcs,
               "date" = kestrova_manifest_check_save."date",
               manino = v_manino,
               refno = v_refno,
               descr = v_descr,
               enconsin1 = v_enconsin1,
               enaddr3 = coalesce(nullif(v_enaddr3, ''), m.enaddr3),
               recity = v_recity,
               restate = v_restate,
               cost = coalesce(kestrova_manifest_check_save.cost, 0),
               prodno = v_prodno,
               pro_charge = coalesce(kestrova_manifest_check_save.pro_charge, 0),
               cust_charge = coalesce(kestrova_manifest_check_save.cust_charge, 0),
               oth_charge = coalesce(kestrova_manifest_check_save.oth_charge, 0),
               total_charge = coalesce(kestrova_manifest_check_save.total_charge, 0),
               sdaddr2 = v_sdaddr2,
               enconsin2 = v_enconsin2,
               rezip = CASE WHEN keep_customs THEN m.rezip ELSE v_rezip END,
               recountry1 = CASE WHEN keep_customs THEN m.recountry1 ELSE v_recountry1 END,
               n5 = CASE WHEN keep_customs THEN m.n5 ELSE coalesce(kestrova_manifest_check_save.n5, 0) END,
               declare_value = CASE WHEN keep_customs THEN m.declare_value ELSE coalesce(kestrova_manifest_check_save.declare_value, 0) END,
               enaddr1 = CASE WHEN keep_customs THEN m.enaddr1 ELSE v_enaddr1 END,
               checkdate = CASE WHEN forno <> 0 THEN localtimestamp(0) ELSE m.checkdate END
         WHERE m.id = v_row.id
        RETURNING m.row_version INTO kestrova_manifest_check_save.row_version;
        return_value := 0;
        RETURN;
    END IF;

    IF coalesce(kestrova_manifest_check_save.row_version, 0) > 0 THEN
        return_value := 4;
        RETURN;
    END IF;
    IF forno = 0 THEN
        return_value := 6;
        RETURN;
    END IF;

    -- A new waybill.  Another workstation adding the same number at once
    -- makes this one wait on the key and then find it taken.
    INSERT INTO manifest AS m (jobno, checkdate, mani_id, bagno, loc_code, operator, datem, cc, clno, shipp, sdname, sdtel, sdaddr1, ctrno,
                               deli_code, deli_name, dest, enaddr2, weig, actual, charge, cur, product, cc_charge, insurance,
                               cod_charge, otherfee, iskm, recountry, consin, unifyno, cnaddr, consinee, tel, hub, custno, shipp1,
                               remark, pcs, "date", manino, refno, descr, enconsin1, enaddr3, recity, restate, cost, prodno,
                               pro_charge, cust_charge, oth_charge, total_charge, sdaddr2, enconsin2, rezip, recountry1, n5,
                               declare_value, enaddr1)
    VALUES (v_jobno, localtimestamp(0),
            nullif(v_mani_id, ''), v_bagno, v_loc_code, v_operator, kestrova_manifest_check_save.datem,
            v_cc, v_clno, v_shipp, v_sdname, v_sdtel, nullif(v_sdaddr1, ''), v_ctrno, v_deli_code, v_deli_name,
            v_dest, v_enaddr2, coalesce(kestrova_manifest_check_save.weig, 0),
            coalesce(kestrova_manifest_check_save.actual, 0),
            coalesce(kestrova_manifest_check_save.charge, 0),
            CASE WHEN v_collect THEN v_cur ELSE '' END, v_product,
            CASE WHEN v_collect THEN coalesce(kestrova_manifest_check_save.cc_charge, 0) ELSE 0 END,
            coalesce(kestrova_manifest_check_save.insurance, 0),
            coalesce(kestrova_manifest_check_save.cod_charge, 0),
            coalesce(kestrova_manifest_check_save.otherfee, 0),
            coalesce(kestrova_manifest_check_save.iskm, false), v_recountry, v_consin, v_unifyno,
            v_cnaddr, v_consinee, v_tel, v_hub, v_custno, v_shipp1, v_remark,
            kestrova_manifest_check_save.pcs, kestrova_manifest_check_save."date", v_manino,
            v_refno, v_descr, v_enconsin1, nullif(v_enaddr3, ''), v_recity, v_restate,
            coalesce(kestrova_manifest_check_save.cost, 0), v_prodno,
            coalesce(kestrova_manifest_check_save.pro_charge, 0),
            coalesce(kestrova_manifest_check_save.cust_charge, 0),
            coalesce(kestrova_manifest_check_save.oth_charge, 0),
            coalesce(kestrova_manifest_check_save.total_charge, 0), v_sdaddr2, v_enconsin2, v_rezip,
            v_recountry1, coalesce(kestrova_manifest_check_save.n5, 0),
            coalesce(kestrova_manifest_check_save.declare_value, 0), v_enaddr1)
    ON CONFLICT DO NOTHING
    RETURNING m.row_version INTO kestrova_manifest_check_save.row_version;
    GET DIAGNOSTICS v_inserted = ROW_COUNT;
    IF v_inserted = 0 THEN
        return_value := 3;
        RETURN;
    END IF;
    return_value := 0;
END
$$;
