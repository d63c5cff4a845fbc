DROP FUNCTION IF EXISTS st_kestrova_updatepod;

-- One server scan record corrected in the scan-record edit window, by id.
-- A sign-off ("OK") takes stat_name and date only; any other record takes
-- date, pcs, ctrno, ctrname and c1, where c1 is kept only for "PU", "DF"
-- and "AF" (the counterpart's station or network) and emptied otherwise.
-- The change is written to pod_audit with the acting user (operator), who
-- must be an enabled user (42501 otherwise).
--
-- old_* are the values the user saw: when the record holds others now
-- (another workstation changed it meanwhile) nothing is written.  The row is
-- locked first, so a second edit at the same moment waits and then sees the
-- first one's values.
--
-- return_value:
--   0  changed
--   1  no such record (deleted meanwhile)
--   2  settled (visible true): kept
--   3  another station's record and the user's group is not ADMIN
--   4  changed meanwhile: kept
CREATE FUNCTION st_kestrova_updatepod(
    OUT return_value integer,
    IN  id numeric,
    IN  operator varchar,
    IN  stat_name varchar,
    IN  "date" timestamp,
    IN  pcs integer,
    IN  ctrno varchar,
    IN  ctrname varchar,
    IN  c1 varchar,
    IN  old_stat_name varchar,
    IN  old_date timestamp,
    IN  old_pcs integer,
    IN  old_ctrno varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_operator varchar := btrim(coalesce(st_kestrova_updatepod.operator, ''));
    v_station  varchar;
    v_admin    boolean;
    v_row      pod%ROWTYPE;
    v_new      pod%ROWTYPE;
    v_status   varchar;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N33 掃描槍記錄修改 call this.
    PERFORM kestrova_session_require_right('33');
    SELECT upper(btrim(coalesce(s.ns_code, ''))), upper(btrim(coalesce(s."group", ''))) = 'ADMIN'
      INTO v_station, v_admin
      FROM staff s WHERE upper(s.userid) = upper(v_operator);

    SELECT p.* INTO v_row FROM pod p WHERE p.id = st_kestrova_updatepod.id FOR UPDATE;
    IF NOT FOUND THEN
        return_value := 1;
        RETURN;
    END IF;
    IF coalesce(v_row.visible, false) THEN
        return_value := 2;
        RETURN;
    END IF;
    IF upper(btrim(coalesce(v_row.loc_code, ''))) <> v_station AND NOT v_admin THEN
        return_value := 3;
        RETURN;
    END IF;
    IF v_row.stat_name IS DISTINCT FROM st_kestrova_updatepod.old_stat_name
       OR date_trunc('second', v_row."date") IS DISTINCT FROM date_trunc('second', st_kestrova_updatepod.old_date)
       OR v_row.pcs IS DISTINCT FROM st_kestrova_updatepod.old_pcs
       OR v_row.ctrno IS DISTINCT FROM st_kestrova_updatepod.old_ctrno THEN
        return_value := 4;
        RETURN;
    END IF;

    v_status := upper(btrim(coalesce(v_row.stat_code, '')));
    IF v_status = 'OK' THEN
        UPDATE pod p SET stat_name = left(st_kestrova_updatepod.stat_name, 60),
                         "date" = st_kestrova_updatepod."date"
         WHERE p.id = v_row.id
        RETURNING p.* INTO v_new;
    ELSE
        UPDATE pod p SET "date" = st_kestrova_updatepod."date",
                         pcs = st_kestrova_updatepod.pcs,
                         ctrno = left(btrim(coalesce(st_kestrova_updatepod.ctrno, '')), 10),
                         ctrname = left(btrim(coalesce(st_kestrova_updatepod.ctrname, '')), 30),
                         c1 = CASE WHEN v_status IN ('PU', 'DF', 'AF')
                                   THEN left(btrim(coalesce(st_kestrova_updatepod.c1, '')), 30)
                                   ELSE '' END
         WHERE p.id = v_row.id
        RETURNING p.* INTO v_new;
    END IF;
    INSERT INTO pod_audit (action, local, pod_id, mani_id, jobno, stat_code, loc_code, acted_by, before, after)
    VALUES ('update', false, v_row.id, v_row.mani_id, v_row.jobno, v_row.stat_code, v_row.loc_code,
            left(v_operator, 20), to_jsonb(v_row), to_jsonb(v_new));
    return_value := 0;
END
$$;
