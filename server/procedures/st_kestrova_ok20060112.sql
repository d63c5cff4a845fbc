DROP FUNCTION IF EXISTS st_kestrova_ok20060112;

-- A consignee's sign-off, recorded at once: the "OK" scan record and, when
-- the courier hands the parcel over in the same go (issending), its "OD"
-- delivery record, both in this call's transaction.  The waybill keeps the
-- last sign-off (signing station, signer, who entered it, when) and the
-- return-slip number that the return-slip monitor reads.
--
-- return_value:
--   0  recorded
--   1  isok and the waybill is signed off already; nothing stored
--   2  no waybill of the number (an empty number always)
--   3  the waybill requires a return slip (manifest.mutliated) and none was
--      given: isvalidreturn asks for one; without it a blank returnjobno
--      is refused the same way
--   4  no delivery scan ("OD", any station) of the waybill yet and none is
--      recorded with this sign-off (issending)
-- Checked in this order: 2, 1, 4, 3.
--
-- Error 42501: operator is no enabled user.
--
-- Two workstations signing the same waybill at once queue on its manifest
-- row; the second then sees the first's sign-off.
--
-- issend is part of the call but decides nothing; returnjobno is ignored
-- while isvalidreturn is true; c1..c3 and n1..n3 are carried but unused.
CREATE FUNCTION st_kestrova_ok20060112(
    OUT return_value integer,
    IN  jobno varchar,
    IN  mani_id varchar,
    IN  loc_code varchar,
    IN  loc_name varchar,
    IN  operator varchar,
    IN  stat_date timestamp,
    IN  stat_time varchar,
    IN  "date" timestamp,
    IN  stat_name varchar,
    IN  manino varchar,
    IN  isvalidreturn boolean,
    IN  returnjobno varchar,
    IN  issend boolean,
    IN  isok boolean,
    IN  issending boolean,
    IN  ctrno varchar,
    IN  ctrname varchar,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  c3 varchar,
    IN  n1 numeric,
    IN  n2 numeric,
    IN  n3 numeric)
-- Runs as its owner: stations may not write pod or manifest themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno    varchar := upper(btrim(coalesce(st_kestrova_ok20060112.jobno, '')));
    v_mani_id  varchar := btrim(coalesce(st_kestrova_ok20060112.mani_id, ''));
    v_loc_code varchar := btrim(coalesce(st_kestrova_ok20060112.loc_code, ''));
    v_loc_name varchar := btrim(coalesce(st_kestrova_ok20060112.loc_name, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_ok20060112.operator, ''));
    v_signer   varchar := btrim(coalesce(st_kestrova_ok20060112.stat_name, ''));
    v_return   varchar := upper(btrim(coalesce(st_kestrova_ok20060112.returnjobno, '')));
    v_ctrno    varchar := btrim(coalesce(st_kestrova_ok20060112.ctrno, ''));
    v_ctrname  varchar := btrim(coalesce(st_kestrova_ok20060112.ctrname, ''));
    v_sending  boolean := coalesce(st_kestrova_ok20060112.issending, false);
    v_id       bigint;
    v_pieces   integer;
    v_slip     boolean;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N325 簽收 call this.
    PERFORM kestrova_session_require_right('325');

    SELECT m.id, m.pcs, coalesce(m.mutliated, false) INTO v_id, v_pieces, v_slip
      FROM manifest m WHERE upper(m.jobno) = v_jobno AND v_jobno <> ''
       FOR UPDATE;
    IF v_id IS NULL THEN
        return_value := 2;
        RETURN;
    END IF;

    IF coalesce(st_kestrova_ok20060112.isok, false)
       AND EXISTS (SELECT 1 FROM pod p WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'OK') THEN
        return_value := 1;
        RETURN;
    END IF;

    IF NOT v_sending
       AND NOT EXISTS (SELECT 1 FROM pod p WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'OD') THEN
        return_value := 4;
        RETURN;
    END IF;

    IF v_slip AND (coalesce(st_kestrova_ok20060112.isvalidreturn, false) OR v_return = '') THEN
        return_value := 3;
        RETURN;
    END IF;

    IF v_sending THEN
        INSERT INTO pod AS p (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, "date",
                              loc_code, loc_name, ctrno, ctrname, pcs, n1, operator, manino)
        VALUES (v_mani_id, v_jobno, 'OD', '派件中', st_kestrova_ok20060112.stat_date,
                btrim(st_kestrova_ok20060112.stat_time), st_kestrova_ok20060112."date",
                v_loc_code, v_loc_name, v_ctrno, v_ctrname,
                greatest(coalesce(v_pieces, 0), 1), greatest(coalesce(v_pieces, 0), 0),
                v_operator, btrim(st_kestrova_ok20060112.manino));
    END IF;

    INSERT INTO pod AS p (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, "date",
                          loc_code, loc_name, ctrno, ctrname, pcs, n1, operator, manino)
    VALUES (v_mani_id, v_jobno, 'OK', left('簽收人：' || v_signer, 60), st_kestrova_ok20060112.stat_date,
            btrim(st_kestrova_ok20060112.stat_time), st_kestrova_ok20060112."date",
            v_loc_code, v_loc_name, v_ctrno, v_ctrname,
            greatest(coalesce(v_pieces, 0), 1), greatest(coalesce(v_pieces, 0), 0),
            v_operator, btrim(st_kestrova_ok20060112.manino));

    UPDATE manifest m
       SET stat_stat = v_loc_code,
           status = v_signer,
           stat_code = v_operator,
           stat_date = st_kestrova_ok20060112."date",
           value = CASE WHEN v_slip AND v_return <> '' THEN v_return ELSE m.value END
     WHERE m.id = v_id;
    return_value := 0;
END
$$;
