DROP FUNCTION IF EXISTS st_kestrova_pod_clearsettle;

-- Takes one repeated scan record out of fee settlement (clear true) or puts
-- it back (clear false), by id, for the duplicate-removal window.  Only
-- visible, cleared_at and cleared_by change, and the move is written to
-- pod_audit with the acting user (operator), who must be an enabled user
-- (42501 otherwise).
--
-- A settled record (a bill number of 11 or more characters in c2) is never
-- touched, neither cleared nor put back.  The last scan of a waybill that
-- still counts at its station for its direction (receiving and arrival
-- together, or shipping) is not cleared: the fee must be settled once.  A
-- scan counts while it is not cleared or once it is settled.  The
-- scans of that waybill, station and direction are locked together first,
-- so two workstations clearing the two scans of a pair at once are taken
-- one after the other and the second finds the first's result.
--
-- Users of stations of type 2 or 4 and groups beginning with ADMIN may act
-- on any station's scans; others on their own station's.
--
-- return_value:
--   0  done
--   1  no such record (deleted meanwhile)
--   2  settled: kept
--   3  already in the asked state (cleared, or not cleared)
--   4  the last scan that counts: kept
--   5  another station's record: kept
CREATE FUNCTION st_kestrova_pod_clearsettle(
    OUT return_value integer,
    IN  id numeric,
    IN  clear boolean,
    IN  operator varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_operator varchar := btrim(coalesce(st_kestrova_pod_clearsettle.operator, ''));
    v_clear    boolean := coalesce(st_kestrova_pod_clearsettle.clear, false);
    v_station  varchar;
    v_anywhere boolean;
    v_row      pod%ROWTYPE;
    v_new      pod%ROWTYPE;
    v_kinds    varchar[];
    v_counting integer;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N302 清除重复記錄 call this.
    PERFORM kestrova_session_require_right('302');
    SELECT upper(btrim(coalesce(s.ns_code, ''))),
           left(upper(btrim(coalesce(s."group", ''))), 5) = 'ADMIN'
           OR EXISTS (SELECT 1 FROM stat t WHERE upper(t.stano) = upper(btrim(s.ns_code))
                                             AND t.stattype IN ('2', '4'))
      INTO v_station, v_anywhere
      FROM staff s WHERE upper(s.userid) = upper(v_operator);

    SELECT p.* INTO v_row FROM pod p WHERE p.id = st_kestrova_pod_clearsettle.id;
    IF NOT FOUND THEN
        return_value := 1;
        RETURN;
    END IF;
    v_kinds := CASE WHEN upper(v_row.stat_code) IN ('PU', 'AF') THEN ARRAY['PU', 'AF']
                    ELSE ARRAY[upper(v_row.stat_code)] END;
    -- The waybill's scans at the station for the direction, in one order
    -- for every caller.
    PERFORM 1 FROM pod p
      WHERE p.jobno = v_row.jobno AND upper(p.stat_code) = ANY (v_kinds)
        AND upper(p.loc_code) = upper(v_row.loc_code)
      ORDER BY p.id FOR UPDATE;
    SELECT p.* INTO v_row FROM pod p WHERE p.id = st_kestrova_pod_clearsettle.id FOR UPDATE;
    IF NOT FOUND THEN
        return_value := 1;
        RETURN;
    END IF;
    IF upper(btrim(coalesce(v_row.loc_code, ''))) <> v_station AND NOT v_anywhere THEN
        return_value := 5;
        RETURN;
    END IF;
    IF length(btrim(coalesce(v_row.c2, ''))) >= 11 THEN
        return_value := 2;
        RETURN;
    END IF;
    IF coalesce(v_row.visible, false) = v_clear THEN
        return_value := 3;
        RETURN;
    END IF;
    IF v_clear THEN
        SELECT count(*) INTO v_counting FROM pod p
         WHERE p.jobno = v_row.jobno AND upper(p.stat_code) = ANY (v_kinds)
           AND upper(p.loc_code) = upper(v_row.loc_code)
           AND (NOT coalesce(p.visible, false) OR length(btrim(coalesce(p.c2, ''))) >= 11)
           AND p.id <> v_row.id;
        IF v_counting = 0 THEN
            return_value := 4;
            RETURN;
        END IF;
    END IF;

    UPDATE pod p SET visible = v_clear, cleared_at = localtimestamp(0), cleared_by = left(v_operator, 20)
     WHERE p.id = v_row.id
    RETURNING p.* INTO v_new;
    INSERT INTO pod_audit (action, local, pod_id, mani_id, jobno, stat_code, loc_code, acted_by, before, after)
    VALUES (CASE WHEN v_clear THEN 'clear' ELSE 'undo' END, false, v_row.id, v_row.mani_id, v_row.jobno,
            v_row.stat_code, v_row.loc_code, left(v_operator, 20),
            jsonb_build_object('visible', v_row.visible, 'cleared_at', v_row.cleared_at,
                               'cleared_by', v_row.cleared_by),
            jsonb_build_object('visible', v_new.visible, 'cleared_at', v_new.cleared_at,
                               'cleared_by', v_new.cleared_by));
    return_value := 0;
END
$$;
