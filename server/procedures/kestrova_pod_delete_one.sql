DROP FUNCTION IF EXISTS kestrova_pod_delete_one;

-- One server scan record deleted for the acting user (the login session's,
-- kestrova_acting_user; p_operator may only name him), with the deletion
-- written to pod_audit in his name; he must be an enabled user (42501).  The row
-- is locked first, so of two workstations deleting it at once the second
-- waits and then finds it gone.
--
--   0  deleted
--   1  no such record (deleted meanwhile)
--   2  settled (visible true): kept
--   3  another station's record, and the user may not touch it: users whose
--      group begins with ADMIN may, unless own_station asks for the user's
--      own station only
--
-- The scan-record delete procedures share it; it checks everything itself,
-- so a station calling it directly gets no more than through them.
CREATE FUNCTION kestrova_pod_delete_one(p_id bigint, p_operator varchar, p_own_station boolean)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_user    varchar := kestrova_acting_user(p_operator);
    v_row     pod%ROWTYPE;
    v_station varchar;
    v_admin   boolean;
BEGIN
    IF NOT kestrova_operator_is_user(v_user) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_user USING ERRCODE = '42501';
    END IF;
    -- Only the window of menu item N34 掃描槍記錄刪除 deletes server scan records.
    PERFORM kestrova_session_require_right('34');
    SELECT upper(btrim(coalesce(s.ns_code, ''))), left(upper(btrim(coalesce(s."group", ''))), 5) = 'ADMIN'
      INTO v_station, v_admin
      FROM staff s WHERE upper(s.userid) = upper(v_user);
    SELECT p.* INTO v_row FROM pod p WHERE p.id = p_id FOR UPDATE;
    IF NOT FOUND THEN
        RETURN 1;
    END IF;
    IF coalesce(v_row.visible, false) THEN
        RETURN 2;
    END IF;
    IF upper(btrim(coalesce(v_row.loc_code, ''))) <> coalesce(v_station, '')
       AND (coalesce(p_own_station, false) OR NOT coalesce(v_admin, false)) THEN
        RETURN 3;
    END IF;
    DELETE FROM pod p WHERE p.id = v_row.id;
    INSERT INTO pod_audit (action, local, pod_id, mani_id, jobno, stat_code, loc_code, acted_by, before)
    VALUES ('delete', false, v_row.id, v_row.mani_id, v_row.jobno, v_row.stat_code, v_row.loc_code,
            left(v_user, 20), to_jsonb(v_row));
    RETURN 0;
END
$$;
